-- wrk script: cycles through the request paths of a file, one request (or one pipelined group of
-- requests) per line, each thread over its own slice of the lines so no two threads share one.
-- With a reply check ("json"), every reply whose JSON "status" is not 1 counts as failed; the
-- total is printed as "failed_replies N". Arguments after wrk's "--": FILE [json|none].
local threads = {}
local next_id = 0

function setup(thread)
  thread:set("id", next_id)
  next_id = next_id + 1
  table.insert(threads, thread)
end

function init(args)
  local all = {}
  for line in io.lines(args[1]) do
    all[#all + 1] = line
  end
  check = args[2] == "json"
  failed = 0
  requests = {}
  -- wrk's threads are set up one after the other, so the count is known only here: every thread
  -- takes the lines whose number modulo the thread count is its id.
  -- A file shorter than the thread count (the one static file) is shared by every thread.
  local count = tonumber(os.getenv("TV_WRK_THREADS") or "1")
  local first = id + 1
  if #all < count then
    count, first = 1, 1
  end
  for n = first, #all, count do
    local group = ""
    for path in all[n]:gmatch("%S+") do
      group = group .. wrk.format("GET", path)
    end
    requests[#requests + 1] = group
  end
  if #requests == 0 then
    error("no request lines for thread " .. id .. " in " .. args[1])
  end
  position = 0
end

function request()
  position = position % #requests + 1
  return requests[position]
end

function response(status, headers, body)
  if check and (status ~= 200 or not body:find('"status":1', 1, true)) then
    failed = failed + 1
  end
end

function done(summary, latency, requests)
  local total = 0
  for _, thread in ipairs(threads) do
    total = total + thread:get("failed")
  end
  io.write(string.format("failed_replies %d\n", total))
end

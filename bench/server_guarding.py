#!/usr/bin/env python3
"""What an attacker and a crowd of idle connections cost a trelvado-server, measured on loopback.

  bench/server_guarding.py [--server BIN]... [--seconds S]

For each server binary given (the build's by default), on a fresh SQLite store of its own:
  guesses  one client guesses a player's phone id with getMyInfo for S seconds, a new phone id
           each try: the answers a second, how many were checked (bad_identity) and how many
           refused unchecked (locked), and whether the real device still gets its profile;
  flood    a real player's result time (startGame + gameData, median and 90th percentile of the
           gameData request) alone, then while one client floods world cup start_match;
  idle     1,500 idle connections held open while the server runs under an open-file limit of
           1024 (soft and hard, then soft only under the machine's hard limit): what 50 fresh
           requests get and the server's share of a core meanwhile.
"""
import argparse
import hashlib
import http.client
import json
import multiprocessing
import os
import re
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

OFFSET = 11


def device_hash(identity):
    md5 = lambda s: hashlib.md5(s.encode()).hexdigest()
    return (md5(identity) + md5(identity[::-1]))[OFFSET:OFFSET + 32]


class Server:
    def __init__(self, binary, extra=(), limit=None):
        self.dir = tempfile.TemporaryDirectory(prefix="trelvado-guarding-")
        args = [binary, "--listen", "127.0.0.1:0", "--store",
                "sqlite:" + os.path.join(self.dir.name, "server.sqlite"), "--quiet", *extra]
        if limit:
            args = ["prlimit", "--nofile=" + limit, "--"] + args
        self.log = open(os.path.join(self.dir.name, "server.log"), "w+")
        self.proc = subprocess.Popen(args, stderr=self.log, stdout=self.log)
        deadline = time.time() + 30
        while time.time() < deadline:
            self.log.seek(0)
            found = re.search(r"listening on 127\.0\.0\.1:(\d+)", self.log.read())
            if found:
                self.port = int(found.group(1))
                return
            time.sleep(0.05)
        raise RuntimeError("server did not start")

    def stop(self):
        self.proc.kill()
        self.proc.wait()
        self.log.close()
        self.dir.cleanup()

    def cpu_seconds(self):
        fields = open("/proc/%d/stat" % self.proc.pid).read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Client:
    def __init__(self, port, source="127.0.0.1", timeout=10):
        self.conn = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout,
                                               source_address=(source, 0))

    def get(self, path):
        self.conn.request("GET", path)
        r = self.conn.getresponse()
        return r.status, r.read()

    def game(self, query):
        return json.loads(self.get("/games/Trelvado/import/" + query)[1])


def register(client, phone, name):
    client.game("openGame&phone_id=%s&hash=%s" % (phone, device_hash(phone)))
    reply = client.game("saveName&username=%s&hash=%s" % (urllib.parse.quote(name, safe=""),
                                                          device_hash(phone)))
    return str(reply["user_id"])


def my_info(user, phone):
    return "getMyInfo&user_id=%s&phone_id=%s&hash=%s" % (user, phone,
                                                        device_hash(user + "_" + phone))


def guesses(binary, seconds):
    server = Server(binary)
    try:
        home = Client(server.port)
        user = register(home, "5550001", "Victim")
        guesser = Client(server.port, "127.0.0.2")
        counts = {}
        n = 0
        start = time.time()
        while time.time() - start < seconds:
            code = guesser.game(my_info(user, str(7000000 + n))).get("code", "ok")
            counts[code] = counts.get(code, 0) + 1
            n += 1
        elapsed = time.time() - start
        real = home.game(my_info(user, "5550001")).get("status")
        return ("guesses: %d in %.1f s = %.0f answered/s; checked (bad_identity) %d, refused "
                "unchecked (locked) %d; the real device's getMyInfo status %s" %
                (n, elapsed, n / elapsed, counts.get("bad_identity", 0), counts.get("locked", 0),
                 real))
    finally:
        server.stop()


def flood_worker(port, stop_at, out):
    c = Client(port, "127.0.0.3")
    ok = refused = 0
    while time.time() < stop_at:
        status, _ = c.get("/worldcup/export.php?start_match")
        if status == 200:
            ok += 1
        else:
            refused += 1
    out.put((ok, refused))


def result_times(client, user, phone, rounds):
    ident = user + "_" + phone
    times = []
    for _ in range(rounds):
        offer = client.game("getUsers2&user_id=%s&score_limit=200&hash=%s" %
                            (user, device_hash(ident)))["users"]
        opponent = str(offer[0][0])
        client.game("startGame&user_id=%s&other_user=%s&phone_id=%s&hash=%s" %
                    (user, opponent, phone, device_hash(ident)))
        t = time.perf_counter()
        reply = client.game("gameData&user_ids=%s,%s&baskets=3,1&phone_id=%s&hash=%s" %
                            (user, opponent, phone, device_hash(ident)))
        times.append((time.perf_counter() - t) * 1000)
        if reply.get("status") != 1:
            raise RuntimeError("result refused: %s" % reply)
    times.sort()
    return statistics.median(times), times[int(len(times) * 0.9)]


def flood(binary, seconds):
    server = Server(binary, ["--rate-limit", "1000000", "--rate-burst", "1000000"])
    try:
        player = Client(server.port)
        user = register(player, "6660001", "Player")
        calm = result_times(player, user, "6660001", 150)
        out = multiprocessing.Queue()
        worker = multiprocessing.Process(target=flood_worker,
                                         args=(server.port, time.time() + seconds, out))
        worker.start()
        time.sleep(0.5)
        flooded = result_times(player, user, "6660001", 150)
        worker.join()
        ok, refused = out.get()
        return ("flood: result time alone median %.1f ms p90 %.1f ms; under a start_match flood "
                "of %.0f requests/s (%d sessions stored, %d refused) median %.1f ms p90 %.1f ms" %
                (calm[0], calm[1], (ok + refused) / seconds, ok, refused, flooded[0],
                 flooded[1]))
    finally:
        server.stop()


def idle(binary, limit, label):
    server = Server(binary, [], limit)
    held = []
    try:
        for _ in range(1500):
            s = socket.socket()
            s.settimeout(5)
            try:
                s.connect(("127.0.0.1", server.port))
                held.append(s)
            except OSError:
                s.close()
        time.sleep(1)
        cpu0, t0 = server.cpu_seconds(), time.time()
        outcomes = {}
        for _ in range(50):
            try:
                c = Client(server.port, timeout=3)
                status, _ = c.get("/health")
                key = str(status)
            except (socket.timeout, TimeoutError):
                key = "timeout"
            except (OSError, http.client.HTTPException) as e:
                key = type(e).__name__
            outcomes[key] = outcomes.get(key, 0) + 1
        time.sleep(max(0.0, 3 - (time.time() - t0)))
        share = (server.cpu_seconds() - cpu0) / (time.time() - t0)
        server.log.seek(0)
        first = server.log.readline().strip()
        return ("idle (%s): %d of 1500 connected; 50 fresh requests: %s; server %.2f of a core; "
                "%s" % (label, len(held), outcomes, share, first))
    finally:
        for s in held:
            s.close()
        server.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--server", action="append",
                        help="a trelvado-server binary (repeat to compare)")
    parser.add_argument("--seconds", type=float, default=5)
    args = parser.parse_args()
    binaries = args.server or [os.path.join(here, "..", "build", "bin", "trelvado-server")]
    hard = subprocess.run(["sh", "-c", "ulimit -Hn"], capture_output=True, text=True).stdout.strip()
    print("load:", open("/proc/loadavg").read().strip())
    for binary in binaries:
        print("==", binary)
        print(guesses(binary, args.seconds), flush=True)
        print(flood(binary, args.seconds), flush=True)
        print(idle(binary, "1024:1024", "ulimit -n 1024"), flush=True)
        print(idle(binary, "1024:" + hard, "ulimit -Sn 1024, hard " + hard), flush=True)
    print("load:", open("/proc/loadavg").read().strip())


if __name__ == "__main__":
    sys.exit(main())

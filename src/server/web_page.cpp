/*
 * Builds two HTML pages as strings, and the PNG flags they link to, from the store's data and the
 * league's fixtures. Each page starts with head(), which leaves its outer elements open, adds
 * sections made by the shared match list and table builders, and closes everything itself. The
 * time is passed in as now, so all parts of one page agree on the day. Nothing is kept between
 * calls except the painted flags.
 */
#include "server/web_page.h"

#include <algorithm>
#include <map>
#include <vector>

#include "flags/Flags.h"
#include "platform/picture_file.h"
#include "platform/render.h"
#include "server/calendar.h"
#include "server/countries.h"

namespace tv::server {

namespace {

// The most players the front page asks the store for.
constexpr int kBoardRows = 20;
// Flags are painted at twice the size they are shown, for sharp edges on dense screens.
constexpr int kFlagScale = 2;
// The shown size in CSS pixels, 8 to 5. The img.flag rule in kStyle repeats 32 by 20, so the two
// must change together; with the scale of 2 the PNG itself is 64 by 40.
constexpr int kFlagShownWidth = 32;
constexpr int kFlagShownHeight = 20;

// The class names here are the ones the functions below write into their markup. A match row has
// four columns in the order time, home, score, away, which must follow the order of the spans in
// todaysMatches; on screens up to 520px the time moves to a row of its own. The css delimiter lets
// the text hold a bracket followed by a quote.
constexpr const char* kStyle = R"css(
  :root { color-scheme: dark; }
  * { box-sizing: border-box; }
  body { margin: 0; font: 16px/1.45 system-ui, -apple-system, "Segoe UI", sans-serif;
         color: #f2f5f1; background: #0b3320 linear-gradient(180deg, #0f4a2c 0, #0b3320 320px); }
  main { max-width: 1120px; margin: 0 auto; padding: 16px 16px 40px; }
  header { display: flex; flex-wrap: wrap; align-items: baseline; gap: 4px 16px;
           padding: 8px 0 16px; border-bottom: 2px solid #1f6b43; margin-bottom: 16px; }
  header h1 { margin: 0; font-size: 1.9em; letter-spacing: 0.02em; }
  header h1 span { color: #ffcc00; }
  nav { display: flex; gap: 14px; }
  nav a { color: #b9e3c9; text-decoration: none; padding: 4px 0; border-bottom: 2px solid transparent; }
  nav a.here { color: #fff; border-bottom-color: #ffcc00; }
  .season { margin-left: auto; color: #b9e3c9; }
  .grid { display: grid; grid-template-columns: 1fr; gap: 20px; }
  @media (min-width: 900px) { .grid { grid-template-columns: 1fr 1fr; } }
  section { background: rgba(0, 0, 0, 0.22); border: 1px solid #1f6b43; border-radius: 12px;
            padding: 14px 14px 10px; min-width: 0; }
  section.wide { grid-column: 1 / -1; }
  h2 { font-size: 1.2em; margin: 0 0 2px; color: #ffcc00; }
  p.note { margin: 0 0 10px; color: #b9e3c9; font-size: 0.9em; }
  table { width: 100%; border-collapse: collapse; }
  th, td { padding: 7px 5px; text-align: left; border-bottom: 1px solid #1c5a39; vertical-align: middle; }
  tr:last-child td { border-bottom: 0; }
  th { color: #b9e3c9; font-weight: normal; font-size: 0.82em; }
  td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
  td.name { overflow-wrap: anywhere; unicode-bidi: isolate; }
  tr.top td { color: #ffcc00; }
  img.flag { width: 32px; height: 20px; vertical-align: middle; margin-right: 8px;
             border-radius: 2px; box-shadow: 0 0 0 1px rgba(255, 255, 255, 0.25); }
  .team { display: inline-flex; align-items: center; min-width: 0; }
  .team span { min-width: 0; overflow-wrap: break-word; }
  ul.matches li > * { min-width: 0; }
  ul.matches { list-style: none; margin: 0; padding: 0; display: grid; gap: 8px;
               grid-template-columns: 1fr; }
  @media (min-width: 900px) { ul.matches.two { grid-template-columns: 1fr 1fr; } }
  ul.matches li { display: grid; grid-template-columns: 3.3em 1fr auto 1fr; align-items: center;
                  gap: 6px; padding: 8px 10px; border-radius: 8px; background: rgba(255, 255, 255, 0.05); }
  ul.matches li.on { background: rgba(255, 204, 0, 0.14); box-shadow: inset 3px 0 0 #ffcc00; }
  .time { color: #b9e3c9; font-variant-numeric: tabular-nums; font-size: 0.9em; }
  .time b { display: block; color: #ffcc00; font-size: 0.75em; font-weight: 600; letter-spacing: 0.05em; }
  .away { justify-content: flex-end; text-align: right; }
  .away img.flag { margin: 0 0 0 8px; }
  .score { font-variant-numeric: tabular-nums; font-weight: 600; padding: 0 6px; white-space: nowrap; }
  .more { display: inline-block; margin-top: 10px; color: #ffcc00; }
  td.n:first-child, th.n:first-child { width: 2.6em; }
  @media (max-width: 520px) { ul.matches li { grid-template-columns: 1fr auto 1fr; row-gap: 4px; }
    .time { grid-column: 1 / -1; display: flex; gap: 8px; align-items: baseline; }
    .time b { display: inline; } }
  @media (max-width: 420px) { body { font-size: 15px; } main { padding: 10px 10px 30px; }
    section { padding: 10px 8px 6px; } ul.matches li { padding: 8px 6px; }
    img.flag { width: 24px; height: 15px; margin-right: 5px; } .away img.flag { margin: 0 0 0 5px; } }
)css";

// Leaves html, body and main open for the caller to close. The title and season are escaped here,
// so callers pass plain text; here is only compared with the two link paths, to mark the current
// one, and is never printed.
std::string head(const std::string& title, const std::string& here, const std::string& season) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      htmlEscape(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<main>\n";
  html += "<header><h1>Trel<span>vado</span></h1><nav>";
  html +=
      std::string("<a href=\"/\"") + (here == "/" ? " class=\"here\"" : "") + ">Leaderboard</a>";
  html += std::string("<a href=\"/worldcup/\"") + (here == "/worldcup/" ? " class=\"here\"" : "") +
          ">World cup</a></nav>";
  html += "<div class=\"season\">" + htmlEscape(season) + "</div></header>\n";
  return html;
}

// The code goes in without escaping, as it comes from the countries table and not from a request.
// The alt text is empty because the callers print the country's name beside the flag. Width and
// height let the browser keep the room before the image arrives.
std::string flagImage(const Country& c) {
  return "<img class=\"flag\" src=\"/flags/" + std::string(c.code) + ".png\" alt=\"\" width=\"" +
         std::to_string(kFlagShownWidth) + "\" height=\"" + std::to_string(kFlagShownHeight) +
         "\">";
}

// There is no range check: the index must be a valid position in the countries table.
const Country& country(int index) { return countries()[static_cast<std::size_t>(index)]; }

// Days count from 0 inside the league and from 1 on the page, so a remainder of 0 reads "Day 1"
// and the last round reads as the full number of rounds.
std::string leagueDay(const League& league, int64_t now) {
  return "Day " + std::to_string(league.today(now) % kLeagueRounds + 1) + " of " +
         std::to_string(kLeagueRounds);
}

// Today's matches, by kick-off: each country's players play its match against the computer, and
// the side's points of the day are what they earned.
std::string todaysMatches(Store& store, const League& league, int64_t now, bool onlyNext) {
  const int64_t today = league.today(now);
  std::map<std::string, int64_t> points;
  // Both ends of the range are today, so these are the points of this day alone. A country with no
  // standing yet is missing from the map, and the lookup by code further down then adds it as 0.
  for (const Standing& s : store.standings(today, today)) points[s.team] = s.points;
  struct Match {
    int home, away;
    LeagueMatch m;
  };
  std::vector<Match> matches;
  for (int c = 0; c < static_cast<int>(kCountryCount); ++c) {
    const LeagueMatch m = league.matchOf(c, today);
    // Each match is met twice, once from either side, and is kept only from the lower index. A
    // match between 3 and 10 is added when c is 3 and passed over when c is 10, so the lower index
    // is also the one shown as home.
    if (c < m.opponent) matches.push_back({c, m.opponent, m});
  }
  // The order matters beyond the display: the cut to six below keeps the front of the list, which
  // must be the earliest kick-offs.
  std::sort(matches.begin(), matches.end(),
            [](const Match& a, const Match& b) { return a.m.kickOff < b.m.kickOff; });
  if (onlyNext) {
    // The front page shows those on now and the next few.
    std::erase_if(matches, [&](const Match& x) { return x.m.over(now); });
    // Finished matches are gone by now, so they take none of the six places.
    if (matches.size() > 6) matches.resize(6);
  }
  std::string html = "<ul class=\"matches two\" id=\"today\">\n";
  for (const Match& x : matches) {
    // Counts on utcText putting hours and minutes at characters 11 to 15, after a ten-character
    // date and one separator.
    const std::string when = utcText(x.m.kickOff).substr(11, 5);
    const char* state = x.m.on(now) ? "on now" : x.m.over(now) ? "over" : "to come";
    const Country& home = country(x.home);
    const Country& away = country(x.away);
    // The away side has its name before its flag, the mirror of the home side, so both names stand
    // next to the score.
    html += std::string("<li") + (x.m.on(now) ? " class=\"on\"" : "") + "><span class=\"time\">" +
            when + "<b>" + state + "</b></span><span class=\"team\">" + flagImage(home) + "<span>" +
            htmlEscape(home.name) + "</span></span><span class=\"score\">" +
            std::to_string(points[std::string(home.code)]) + " – " +
            std::to_string(points[std::string(away.code)]) +
            "</span><span class=\"team away\"><span>" + htmlEscape(away.name) + "</span>" +
            flagImage(away) + "</span></li>\n";
  }
  // Reached on the front page once the filter has dropped the day's last match.
  if (matches.empty()) html += "<li>Today's matches are over: the next kick off tomorrow.</li>\n";
  html += "</ul>\n";
  return html;
}

// Writes at most the given number of rows, in the order the league's table returns them; nothing
// is sorted here.
std::string leagueTable(Store& store, const League& league, int64_t now, std::size_t rows) {
  std::string html =
      "<table id=\"worldcup\">\n<tr><th class=\"n\">#</th><th>Country</th><th class=\"n\">P</th>"
      "<th class=\"n\">GD</th><th class=\"n\">Pts</th></tr>\n";
  std::size_t rank = 0;
  for (const TableRow& row : league.table(store, now)) {
    // The rank goes up before the test, so with rows at 2 the third pass sets it to 3 and stops
    // after two rows were written.
    if (++rank > rows) break;
    const Standing& s = row.standing;
    const Country& c = country(row.country);
    // The first three ranks get the highlighted style. The GD column is goals for minus goals
    // against, so 5 for and 7 against shows -2.
    html += std::string(rank <= 3 ? "<tr class=\"top\">" : "<tr>") + "<td class=\"n\">" +
            std::to_string(rank) + "</td><td class=\"name\"><span class=\"team\">" + flagImage(c) +
            "<span>" + htmlEscape(c.name) + "</span></span></td><td class=\"n\">" +
            std::to_string(s.played) + "</td><td class=\"n\">" +
            std::to_string(s.goalsFor - s.goalsAgainst) + "</td><td class=\"n\">" +
            std::to_string(s.points) + "</td></tr>\n";
  }
  html += "</table>\n";
  return html;
}

// daysLeft leaves out the current day, so 0 reads "1 day left" and 1 reads "2 days left".
std::string seasonText(PageSeason season) {
  return "Season " + std::to_string(season.season) + " · " + std::to_string(season.daysLeft + 1) +
         (season.daysLeft == 0 ? " day left" : " days left");
}

}  // namespace

// Goes over the input once and writes to a separate string, so the ampersands it adds are not
// escaped again: a<b&c becomes a&lt;b&amp;c. Both kinds of quote are replaced, so the result fits
// an attribute quoted either way. Bytes of UTF-8 letters match no case and pass unchanged.
std::string htmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// The reference points into static storage and stays valid after the call. Initialising a
// function's static is thread-safe in C++, so requests that arrive during the first painting wait
// for it to finish. The std::less<> comparator lets find take the string_view without building a
// string.
const std::string& flagPng(std::string_view code) {
  // Painted once, the first time any flag is asked for: 48 small PNGs.
  static const std::map<std::string, std::string, std::less<>> kPngs = [] {
    std::map<std::string, std::string, std::less<>> out;
    for (const Country& c : countries()) {
      Image image(kFlagShownWidth * kFlagScale, kFlagShownHeight * kFlagScale);
      // A code that paintFlag turns down gets no entry, so it is answered just like an unknown
      // code.
      if (paintFlag(c.code, image, 0, 0, image.width, image.height))
        out.emplace(std::string(c.code), encodePng(image));
    }
    return out;
  }();
  // Static because the function returns a reference, which must not point to a local.
  static const std::string kNone;
  const auto it = kPngs.find(code);
  return it == kPngs.end() ? kNone : it->second;
}

// The season text counts the leaderboard's days, while the day shown above the matches and the
// table is the league's own; the two run separately.
std::string leaderboardPage(Store& store, const League& league, PageSeason season, int64_t now) {
  std::string html = head("Trelvado: leaderboard and world cup", "/", seasonText(season));
  html +=
      "<div class=\"grid\">\n<section class=\"wide\">\n<h2>World cup today</h2>\n<p "
      "class=\"note\">" +
      leagueDay(league, now) +
      " · the matches on now and next (UTC), with the points each side's players earned</p>\n";
  // True limits the list to matches not yet over, six at most.
  html += todaysMatches(store, league, now, true);
  html += "<a class=\"more\" href=\"/worldcup/\">All of today's matches</a>\n</section>\n";
  html +=
      "<section>\n<h2>Leaderboard</h2>\n<p class=\"note\">The season's best players</p>\n"
      "<table id=\"leaderboard\">\n"
      "<tr><th class=\"n\">#</th><th>Player</th><th class=\"n\">Score</th>"
      "<th class=\"n\">W</th><th class=\"n\">L</th></tr>\n";
  int rank = 0;
  // The rank is the position in the list the store returns, so players with equal scores still get
  // different numbers. Names are free text and must go through htmlEscape.
  for (const Player& p : store.board(0, kBoardRows)) {
    ++rank;
    html += std::string(rank <= 3 ? "<tr class=\"top\">" : "<tr>") + "<td class=\"n\">" +
            std::to_string(rank) + "</td><td class=\"name\">" + htmlEscape(p.name) +
            "</td><td class=\"n\">" + std::to_string(p.score) + "</td><td class=\"n\">" +
            std::to_string(p.wins) + "</td><td class=\"n\">" + std::to_string(p.losses) +
            "</td></tr>\n";
  }
  html += "</table>\n</section>\n<section>\n<h2>World cup table</h2>\n<p class=\"note\">" +
          leagueDay(league, now) + " of this league</p>\n";
  // With every country allowed a row, the limit cuts nothing off.
  html += leagueTable(store, league, now, kCountryCount);
  // Closes the grid opened above and then main, body and html from head().
  html += "</section>\n</div>\n</main>\n</body>\n</html>\n";
  return html;
}

// This page is given no season, so the header's season slot shows the league day instead.
std::string worldCupPage(Store& store, const League& league, int64_t now) {
  std::string html = head("Trelvado: world cup", "/worldcup/", leagueDay(league, now));
  // The first ten characters of utcText are the date.
  html +=
      "<div class=\"grid\">\n<section class=\"wide\">\n<h2>Today's matches</h2>\n<p "
      "class=\"note\">" +
      utcText(now).substr(0, 10) +
      ", kick-off times in UTC; each country's players play its match, and the score is the "
      "points they earned</p>\n";
  // False keeps the finished matches in the list, marked "over".
  html += todaysMatches(store, league, now, false);
  html += "</section>\n<section class=\"wide\">\n<h2>Table</h2>\n<p class=\"note\">" +
          leagueDay(league, now) + " of this league</p>\n";
  html += leagueTable(store, league, now, kCountryCount);
  html += "</section>\n</div>\n</main>\n</body>\n</html>\n";
  return html;
}

}  // namespace tv::server

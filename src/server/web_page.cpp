/*
 * Builds one complete HTML document as a string, from the fixed head to the closing tags. Each
 * section is appended in page order: season note, ranked players, round note, country standings.
 * The store and the league are asked on each call, and nothing is kept between calls. Names go
 * through htmlEscape on their way into the markup, while numbers go in through std::to_string.
 */
#include "server/web_page.h"

#include "server/countries.h"

namespace tv::server {

namespace {

constexpr int kBoardRows = 20;

// Leaves the body element open; leaderboardPage appends to it and closes it. The rows written
// there rely on the classes n, name and top defined here.
constexpr const char* kHead = R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Trelvado: leaderboard and world cup</title>
<style>
  body { margin: 0; padding: 12px; font: 16px/1.4 system-ui, sans-serif; background: #0f3d24;
         color: #f4f4f4; }
  h1 { font-size: 1.4em; margin: 0 0 4px; }
  h2 { font-size: 1.15em; margin: 20px 0 6px; color: #ffcc00; }
  p.note { margin: 0; color: #b8d8c4; font-size: 0.9em; }
  table { width: 100%; max-width: 640px; border-collapse: collapse; }
  th, td { padding: 6px 4px; text-align: left; border-bottom: 1px solid #2d6b47; }
  th { color: #b8d8c4; font-weight: normal; font-size: 0.85em; }
  td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; }
  td.name { overflow-wrap: anywhere; }
  tr.top td { color: #ffcc00; }
</style>
</head>
<body>
<h1>Trelvado</h1>
)html";

}  // namespace

// Reads the input once and writes to a separate string, so the ampersand that starts an entity is
// not escaped in turn. Bytes outside the five cases, UTF-8 sequences included, pass unchanged.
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

std::string leaderboardPage(Store& store, const League& league, PageSeason season, int64_t now) {
  std::string html = kHead;
  // The number shown is one above daysLeft, so a value of 0 still reads as 1.
  html += "<p class=\"note\">Season " + std::to_string(season.season) + ", " +
          std::to_string(season.daysLeft + 1) + " days left</p>\n";
  html +=
      "<h2>Leaderboard</h2>\n<table id=\"leaderboard\">\n"
      "<tr><th class=\"n\">#</th><th>Player</th><th class=\"n\">Score</th>"
      "<th class=\"n\">W</th><th class=\"n\">L</th></tr>\n";
  // The rank is the row's place in the order the store returns, so equal scores still get
  // different numbers.
  int rank = 0;
  for (const Player& p : store.board(0, kBoardRows)) {
    ++rank;
    html += std::string(rank <= 3 ? "<tr class=\"top\">" : "<tr>") + "<td class=\"n\">" +
            std::to_string(rank) + "</td><td class=\"name\">" + htmlEscape(p.name) +
            "</td><td class=\"n\">" + std::to_string(p.score) + "</td><td class=\"n\">" +
            std::to_string(p.wins) + "</td><td class=\"n\">" + std::to_string(p.losses) +
            "</td></tr>\n";
  }
  // The remainder turns the running day into a round counted from 1: when today equals
  // kLeagueRounds it is 0, and the page shows day 1 again.
  html += "</table>\n<h2>World cup</h2>\n<p class=\"note\">Day " +
          std::to_string(league.today(now) % kLeagueRounds + 1) + " of " +
          std::to_string(kLeagueRounds) +
          "</p>\n<table id=\"worldcup\">\n"
          "<tr><th class=\"n\">#</th><th>Country</th><th class=\"n\">P</th>"
          "<th class=\"n\">GD</th><th class=\"n\">Pts</th></tr>\n";
  rank = 0;
  for (const TableRow& row : league.table(store, now)) {
    ++rank;
    const Standing& s = row.standing;
    html += "<tr><td class=\"n\">" + std::to_string(rank) + "</td><td class=\"name\">" +
            htmlEscape(countries()[static_cast<std::size_t>(row.country)].name) +
            "</td><td class=\"n\">" + std::to_string(s.played) + "</td><td class=\"n\">" +
            std::to_string(s.goalsFor - s.goalsAgainst) + "</td><td class=\"n\">" +
            std::to_string(s.points) + "</td></tr>\n";
  }
  html += "</table>\n</body>\n</html>\n";
  return html;
}

}  // namespace tv::server

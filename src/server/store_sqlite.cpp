#include "server/store_sqlite.h"

#include <array>
#include <memory>
#include <mutex>
#include <random>

#include "server/presence.h"
#include "server/rank_index.h"
#include "server/sqlite_db.h"

namespace tv::server {

namespace {

using sqlite::Connection;
using sqlite::Query;

// Plain types only (integers, text), so the same tables read the same in PostgreSQL.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta (
  key TEXT PRIMARY KEY,
  value INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS devices (
  phone_id TEXT PRIMARY KEY,
  hash_key TEXT NOT NULL,
  first_seen INTEGER NOT NULL,
  last_seen INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS devices_by_hash ON devices (hash_key);
CREATE TABLE IF NOT EXISTS players (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL UNIQUE,
  phone_id TEXT,
  room INTEGER NOT NULL DEFAULT 0,
  score INTEGER NOT NULL,
  wins INTEGER NOT NULL,
  losses INTEGER NOT NULL,
  base_score INTEGER NOT NULL,
  base_wins INTEGER NOT NULL,
  base_losses INTEGER NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS players_by_score ON players (score DESC, id);
CREATE INDEX IF NOT EXISTS players_by_phone ON players (phone_id);
CREATE TABLE IF NOT EXISTS offers (
  player_id INTEGER NOT NULL REFERENCES players (id),
  opponent_id INTEGER NOT NULL REFERENCES players (id),
  offered_at INTEGER NOT NULL,
  PRIMARY KEY (player_id, opponent_id)
);
CREATE TABLE IF NOT EXISTS pairings (
  id INTEGER PRIMARY KEY,
  player_id INTEGER NOT NULL REFERENCES players (id),
  opponent_id INTEGER NOT NULL REFERENCES players (id),
  started_at INTEGER NOT NULL,
  state INTEGER NOT NULL DEFAULT 0,
  closed_at INTEGER,
  player_goals INTEGER,
  opponent_goals INTEGER
);
CREATE INDEX IF NOT EXISTS pairings_open ON pairings (player_id, state, opponent_id);
CREATE TABLE IF NOT EXISTS presence (
  phone_id TEXT NOT NULL,
  room INTEGER NOT NULL,
  seen_at INTEGER NOT NULL,
  PRIMARY KEY (phone_id, room)
);
CREATE INDEX IF NOT EXISTS presence_by_room ON presence (room, seen_at);
CREATE TABLE IF NOT EXISTS wc_sessions (
  id TEXT PRIMARY KEY,
  day INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  used_at INTEGER
);
CREATE TABLE IF NOT EXISTS wc_scores (
  session_id TEXT PRIMARY KEY REFERENCES wc_sessions (id),
  day INTEGER NOT NULL,
  team TEXT NOT NULL,
  opponent TEXT NOT NULL,
  team_goals INTEGER NOT NULL,
  opponent_goals INTEGER NOT NULL,
  team_points INTEGER NOT NULL,
  opponent_points INTEGER NOT NULL,
  sent_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS wc_scores_by_day ON wc_scores (day);
)sql";

// Pairing states.
constexpr int64_t kOpen = 0;
constexpr int64_t kFinished = 1;
constexpr int64_t kPenalised = 2;
constexpr int64_t kExpired = 3;  // left open when a season ended

Player readPlayer(const Query& q) {
  return Player{q.integer(0),
                q.text(1),
                q.integer(2),
                q.integer(3),
                q.integer(4),
                q.text(5),
                static_cast<int>(q.integer(6))};
}

int64_t single(Query q) { return q.step() ? q.integer(0) : 0; }

// The players of these ids in this order, those that exist.
std::vector<Player> playersById(Connection& c, const std::vector<int64_t>& ids) {
  std::vector<Player> out;
  out.reserve(ids.size());
  for (int64_t id : ids) {
    Query q = c.query(
        "SELECT id, name, score, wins, losses, coalesce(phone_id, ''), room FROM players "
        "WHERE id = ?1");
    q.bind(1, id);
    if (q.step()) out.push_back(readPlayer(q));
  }
  return out;
}

std::vector<RankIndex::Entry> everyScore(Connection& c) {
  std::vector<RankIndex::Entry> out;
  Query q = c.query("SELECT id, score FROM players");
  while (q.step()) out.push_back(RankIndex::Entry{q.integer(0), q.integer(1), 0});
  return out;
}

// The new score of a player, read inside the write that changed it.
int64_t scoreOf(Connection& c, int64_t id) {
  Query q = c.query("SELECT score FROM players WHERE id = ?1");
  q.bind(1, id);
  return q.step() ? q.integer(0) : 0;
}

class SqliteStore final : public Store {
 public:
  explicit SqliteStore(const std::string& path) : pool_(path) {
    // Opening one connection at once reports a bad path at start, not at the first request.
    pool_.read([](Connection&) {});
  }

  void prepare(const std::vector<ResidentSeed>& residents, int64_t now) override {
    pool_.write([&](Connection& c, sqlite::WriteJob& /*job*/) {
      c.exec(kSchema);
      if (single(c.query("SELECT count(*) FROM players")) > 0) return;
      c.query("INSERT OR IGNORE INTO meta (key, value) VALUES ('created_at', ?1)")
          .bind(1, now)
          .run();
      c.query("INSERT OR IGNORE INTO meta (key, value) VALUES ('season', 1)").run();
      for (const ResidentSeed& r : residents) {
        c.query(
             "INSERT INTO players (name, name_key, phone_id, room, score, wins, losses, "
             "base_score, base_wins, base_losses, created_at) "
             "VALUES (?1, ?2, NULL, ?3, ?4, ?5, ?6, ?4, ?5, ?6, ?7)")
            .bind(1, r.name)
            .bind(2, r.nameKey)
            .bind(3, r.room)
            .bind(4, r.score)
            .bind(5, r.wins)
            .bind(6, r.losses)
            .bind(7, now)
            .run();
      }
    });
    loadRanks();
    residentsIn(1);
  }

  int64_t createdAt() override {
    return pool_.read([](Connection& c) {
      return single(c.query("SELECT value FROM meta WHERE key = 'created_at'"));
    });
  }

  bool healthy() override {
    // A write, committed: a store that answers reads but takes no write is not healthy. The
    // value always changes: SQLite writes nothing for a row rewritten as it was.
    pool_.write([](Connection& c, sqlite::WriteJob& /*job*/) {
      c.query(
           "INSERT INTO meta (key, value) VALUES ('health_check', unixepoch()) "
           "ON CONFLICT (key) DO UPDATE SET value = max(excluded.value, meta.value + 1)")
          .run();
    });
    return true;
  }

  void announceDevice(const std::string& phoneId, const std::string& hashKey,
                      int64_t now) override {
    pool_.write(
        [&](Connection& c, sqlite::WriteJob& /*job*/) {
          c.query(
               "INSERT INTO devices (phone_id, hash_key, first_seen, last_seen) VALUES (?1, ?2, "
               "?3, "
               "?3) "
               "ON CONFLICT (phone_id) DO UPDATE SET hash_key = excluded.hash_key, "
               "last_seen = excluded.last_seen")
              .bind(1, phoneId)
              .bind(2, hashKey)
              .bind(3, now)
              .run();
        },
        sqlite::Sync::ByLaterWrite);
  }

  std::optional<std::string> phoneByHashKey(const std::string& hashKey) override {
    return pool_.read([&](Connection& c) -> std::optional<std::string> {
      Query q = c.query("SELECT phone_id FROM devices WHERE hash_key = ?1");
      q.bind(1, hashKey);
      if (!q.step()) return std::nullopt;
      return q.text(0);
    });
  }

  Registration registerPlayer(const std::string& phoneId, const std::string& name,
                              const std::string& nameKey, int64_t startScore,
                              int64_t now) override {
    return pool_.write([&](Connection& c, sqlite::WriteJob& job) {
      {
        Query q = c.query("SELECT id, coalesce(phone_id, '') FROM players WHERE name_key = ?1");
        q.bind(1, nameKey);
        if (q.step()) {
          const bool same = q.text(1) == phoneId;
          return Registration{same ? Registered::Existing : Registered::NameTaken,
                              same ? q.integer(0) : 0};
        }
      }
      c.query(
           "INSERT INTO players (name, name_key, phone_id, room, score, wins, losses, base_score, "
           "base_wins, base_losses, created_at) VALUES (?1, ?2, ?3, 0, ?4, 0, 0, ?4, 0, 0, ?5)")
          .bind(1, name)
          .bind(2, nameKey)
          .bind(3, phoneId)
          .bind(4, startScore)
          .bind(5, now)
          .run();
      const int64_t id = c.lastId();
      job.afterCommit.emplace_back([this, id, startScore] { ranks_.set(id, startScore); });
      return Registration{Registered::Created, id};
    });
  }

  std::optional<Player> player(int64_t id) override {
    return pool_.read([&](Connection& c) -> std::optional<Player> {
      Query q = c.query(
          "SELECT id, name, score, wins, losses, coalesce(phone_id, ''), room FROM players "
          "WHERE id = ?1");
      q.bind(1, id);
      if (!q.step()) return std::nullopt;
      return readPlayer(q);
    });
  }

  std::vector<Player> playersOfPhone(const std::string& phoneId) override {
    return pool_.read([&](Connection& c) {
      Query q = c.query(
          "SELECT id, name, score, wins, losses, coalesce(phone_id, ''), room FROM players "
          "WHERE phone_id = ?1 ORDER BY id");
      q.bind(1, phoneId);
      std::vector<Player> out;
      while (q.step()) out.push_back(readPlayer(q));
      return out;
    });
  }

  int64_t playerCount() override { return ranks().size(); }

  std::vector<Player> board(int64_t offset, int64_t limit) override {
    // The page's keys from memory, then its rows by id: no count of the places before it.
    std::vector<int64_t> ids;
    for (const RankIndex::Key& k : ranks().range(offset, limit)) ids.push_back(k.id);
    if (ids.empty()) return {};
    return pool_.read([&](Connection& c) { return playersById(c, ids); });
  }

  int64_t position(int64_t id) override { return ranks().place(id).value_or(0); }

  std::vector<Player> handOutOpponents(int64_t playerId, int64_t scoreLimit, int count,
                                       int64_t now) override {
    thread_local std::mt19937_64 seeds(std::random_device{}());
    const std::vector<int64_t> ids = ranks().opponents(playerId, scoreLimit, count, seeds());
    // The rows are read beside the other requests, not inside the shared write.
    std::vector<Player> out = pool_.read([&](Connection& c) { return playersById(c, ids); });
    return pool_.write(
        [&](Connection& c, sqlite::WriteJob& /*job*/) {
          c.query("DELETE FROM offers WHERE player_id = ?1").bind(1, playerId).run();
          for (const Player& p : out) {
            c.query("INSERT INTO offers (player_id, opponent_id, offered_at) VALUES (?1, ?2, ?3)")
                .bind(1, playerId)
                .bind(2, p.id)
                .bind(3, now)
                .run();
          }
          return out;
        },
        sqlite::Sync::ByLaterWrite);
  }

  std::optional<int64_t> startPairing(int64_t playerId, int64_t opponentId, int64_t offeredSince,
                                      int64_t now) override {
    return pool_.write(
        [&](Connection& c, sqlite::WriteJob& /*job*/) -> std::optional<int64_t> {
          Query q = c.query(
              "SELECT 1 FROM offers WHERE player_id = ?1 AND opponent_id = ?2 AND offered_at >= "
              "?3");
          q.bind(1, playerId).bind(2, opponentId).bind(3, offeredSince);
          if (!q.step()) return std::nullopt;
          c.query(
               "INSERT INTO pairings (player_id, opponent_id, started_at, state) VALUES (?1, ?2, "
               "?3, "
               "0)")
              .bind(1, playerId)
              .bind(2, opponentId)
              .bind(3, now)
              .run();
          return c.lastId();
        },
        sqlite::Sync::ByLaterWrite);
  }

  int64_t openServerPairing(int64_t playerId, int64_t opponentId, int64_t now) override {
    return pool_.write([&](Connection& c, sqlite::WriteJob& /*job*/) {
      c.query(
           "INSERT INTO pairings (player_id, opponent_id, started_at, state) VALUES (?1, ?2, "
           "?3, 0)")
          .bind(1, playerId)
          .bind(2, opponentId)
          .bind(3, now)
          .run();
      return c.lastId();
    });
  }

  bool recordResult(int64_t playerId, int64_t opponentId, bool playerWon, int playerGoals,
                    int opponentGoals, int64_t points, int64_t now) override {
    return pool_.write([&](Connection& c, sqlite::WriteJob& job) {
      int64_t pairing = 0;
      {
        Query q = c.query(
            "SELECT id FROM pairings WHERE player_id = ?1 AND opponent_id = ?2 AND state = ?3 "
            "ORDER BY id DESC LIMIT 1");
        q.bind(1, playerId).bind(2, opponentId).bind(3, kOpen);
        if (!q.step()) return false;
        pairing = q.integer(0);
      }
      c.query(
           "UPDATE pairings SET state = ?2, closed_at = ?3, player_goals = ?4, "
           "opponent_goals = ?5 WHERE id = ?1")
          .bind(1, pairing)
          .bind(2, kFinished)
          .bind(3, now)
          .bind(4, playerGoals)
          .bind(5, opponentGoals)
          .run();
      const int64_t winner = playerWon ? playerId : opponentId;
      const int64_t loser = playerWon ? opponentId : playerId;
      c.query("UPDATE players SET score = score + ?2, wins = wins + 1 WHERE id = ?1")
          .bind(1, winner)
          .bind(2, points)
          .run();
      c.query("UPDATE players SET score = max(score - ?2, 0), losses = losses + 1 WHERE id = ?1")
          .bind(1, loser)
          .bind(2, points)
          .run();
      noteScore(c, job, winner);
      noteScore(c, job, loser);
      return true;
    });
  }

  int64_t abandonedMatches(int64_t playerId, int64_t startedBefore) override {
    return pool_.read([&](Connection& c) {
      Query q = c.query(
          "SELECT count(*) FROM pairings WHERE player_id = ?1 AND state = ?2 AND started_at < ?3");
      q.bind(1, playerId).bind(2, kOpen).bind(3, startedBefore);
      return q.step() ? q.integer(0) : 0;
    });
  }

  std::optional<Profile> profile(int64_t playerId, int64_t startedBefore) override {
    return pool_.read([&](Connection& c) -> std::optional<Profile> {
      Query q = c.query(
          "SELECT id, name, score, wins, losses, coalesce(phone_id, ''), room,"
          " (SELECT count(*) FROM pairings"
          "  WHERE player_id = p.id AND state = ?2 AND started_at < ?3) "
          "FROM players p WHERE p.id = ?1");
      q.bind(1, playerId).bind(2, kOpen).bind(3, startedBefore);
      if (!q.step()) return std::nullopt;
      return Profile{readPlayer(q), ranks().place(playerId).value_or(0), q.integer(7)};
    });
  }

  int64_t penalise(int64_t playerId, int64_t startedBefore, int64_t points, int64_t now) override {
    return pool_.write([&](Connection& c, sqlite::WriteJob& job) -> int64_t {
      c.query(
           "UPDATE pairings SET state = ?4, closed_at = ?5 "
           "WHERE player_id = ?1 AND state = ?2 AND started_at < ?3")
          .bind(1, playerId)
          .bind(2, kOpen)
          .bind(3, startedBefore)
          .bind(4, kPenalised)
          .bind(5, now)
          .run();
      const int64_t n = c.changes();
      if (n == 0) return 0;
      c.query("UPDATE players SET score = max(score - ?2, 0) WHERE id = ?1")
          .bind(1, playerId)
          .bind(2, points * n)
          .run();
      noteScore(c, job, playerId);
      return n;
    });
  }

  bool beginSeason(int64_t season) override {
    return pool_.write([&](Connection& c, sqlite::WriteJob& job) {
      c.query("UPDATE meta SET value = ?1 WHERE key = 'season' AND value < ?1")
          .bind(1, season)
          .run();
      if (c.changes() == 0) return false;
      c.exec("UPDATE players SET score = base_score, wins = base_wins, losses = base_losses");
      c.query("UPDATE pairings SET state = ?1 WHERE state = ?2")
          .bind(1, kExpired)
          .bind(2, kOpen)
          .run();
      c.exec("DELETE FROM offers");
      // Every score changed: the board in memory is read again, in this write's place in order.
      auto scores = std::make_shared<std::vector<RankIndex::Entry>>(everyScore(c));
      job.afterCommit.emplace_back([this, scores] { ranks_.rebuild(*scores); });
      return true;
    });
  }

  int64_t roomPresence(const std::string& phoneId, int room, int64_t now, int64_t since) override {
    return presence_.note(phoneId, room, now, since) + residentsIn(room);
  }

  void createSession(const std::string& sessionId, int64_t day, int64_t now) override {
    pool_.write([&](Connection& c, sqlite::WriteJob& /*job*/) {
      c.query("INSERT INTO wc_sessions (id, day, created_at) VALUES (?1, ?2, ?3)")
          .bind(1, sessionId)
          .bind(2, day)
          .bind(3, now)
          .run();
    });
  }

  std::optional<int64_t> sessionDay(const std::string& sessionId) override {
    return pool_.read([&](Connection& c) -> std::optional<int64_t> {
      Query q = c.query("SELECT day FROM wc_sessions WHERE id = ?1");
      q.bind(1, sessionId);
      if (!q.step()) return std::nullopt;
      return q.integer(0);
    });
  }

  SessionOutcome recordLeagueScore(const LeagueScore& s, int64_t now) override {
    return pool_.write([&](Connection& c, sqlite::WriteJob& /*job*/) {
      {
        Query q = c.query("SELECT used_at FROM wc_sessions WHERE id = ?1");
        q.bind(1, s.sessionId);
        if (!q.step()) return SessionOutcome::Unknown;
        if (!q.isNull(0)) return SessionOutcome::AlreadyUsed;
      }
      c.query("UPDATE wc_sessions SET used_at = ?2 WHERE id = ?1")
          .bind(1, s.sessionId)
          .bind(2, now)
          .run();
      c.query(
           "INSERT INTO wc_scores (session_id, day, team, opponent, team_goals, opponent_goals, "
           "team_points, opponent_points, sent_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")
          .bind(1, s.sessionId)
          .bind(2, s.day)
          .bind(3, s.team)
          .bind(4, s.opponent)
          .bind(5, s.teamGoals)
          .bind(6, s.opponentGoals)
          .bind(7, s.teamPoints)
          .bind(8, s.opponentPoints)
          .bind(9, now)
          .run();
      return SessionOutcome::Recorded;
    });
  }

  std::vector<Standing> standings(int64_t fromDay, int64_t toDay) override {
    return pool_.read([&](Connection& c) {
      Query q = c.query(
          "SELECT team, sum(points), count(*), sum(gf), sum(ga) FROM ("
          " SELECT team, team_points AS points, team_goals AS gf, opponent_goals AS ga"
          " FROM wc_scores WHERE day BETWEEN ?1 AND ?2"
          " UNION ALL"
          " SELECT opponent, opponent_points, opponent_goals, team_goals"
          " FROM wc_scores WHERE day BETWEEN ?1 AND ?2"
          ") GROUP BY team");
      q.bind(1, fromDay).bind(2, toDay);
      std::vector<Standing> out;
      while (q.step())
        out.push_back(Standing{q.text(0), q.integer(1), q.integer(2), q.integer(3), q.integer(4)});
      return out;
    });
  }

 private:
  void noteScore(Connection& c, sqlite::WriteJob& job, int64_t id) {
    const int64_t score = scoreOf(c, id);
    job.afterCommit.emplace_back([this, id, score] { ranks_.set(id, score); });
  }

  // Read once, at the first need (prepare at start): every later change comes through a write
  // of this process, applied in commit order.
  RankIndex& ranks() {
    std::call_once(ranksLoaded_, [this] {
      ranks_.rebuild(pool_.read([](Connection& c) { return everyScore(c); }));
    });
    return ranks_;
  }
  void loadRanks() { ranks(); }

  // Residents are seeded once and never move room: counted once per room.
  int64_t residentsIn(int room) {
    if (room < 1 || room > kRooms) return 0;
    std::call_once(residentsCounted_, [this] {
      pool_.read([this](Connection& c) {
        Query q = c.query("SELECT room, count(*) FROM players WHERE room > 0 GROUP BY room");
        while (q.step()) {
          const int64_t r = q.integer(0);
          if (r >= 1 && r <= kRooms) residents_[static_cast<std::size_t>(r)] = q.integer(1);
        }
      });
    });
    return residents_[static_cast<std::size_t>(room)];
  }

  static constexpr int kRooms = 3;
  sqlite::Pool pool_;
  RankIndex ranks_;
  std::once_flag ranksLoaded_;
  Presence presence_{kRooms};
  std::once_flag residentsCounted_;
  std::array<int64_t, kRooms + 1> residents_{};
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path) {
  return std::make_unique<SqliteStore>(path);
}

}  // namespace tv::server

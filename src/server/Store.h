#pragma once
// The server's storage: the few reads and writes the operations need, each method one transaction.
// Methods that change a score or spend a pairing or a session take the rows they change under the
// store's write lock (or SELECT ... FOR UPDATE), so concurrent requests never lose an update and a
// pairing or a session is spent at most once. Every method may be called from any thread at once.
// Times are whole seconds since the Unix epoch; ids are 64-bit integers; a store failure throws
// StoreError and leaves the store as it was before the call.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tv::server {

struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A registered player or a resident computer player (room 1..3; room 0 for people).
struct Player {
  int64_t id = 0;
  std::string name;
  int64_t score = 0;
  int64_t wins = 0;
  int64_t losses = 0;
  std::string phoneId;  // empty for residents
  int room = 0;
};

// A resident computer player seeded into an empty store. Its seed record is also its start of
// every season.
struct ResidentSeed {
  std::string name;
  std::string nameKey;  // folded as registerPlayer's, so no player can take a resident's name
  int room = 1;
  int64_t score = 0;
  int64_t wins = 0;
  int64_t losses = 0;
};

enum class Registered {
  Created,    // a new player for this device
  Existing,   // this device already holds the name: the same player again (a repeated request)
  NameTaken,  // another device holds the name
};

struct Registration {
  Registered outcome = Registered::NameTaken;
  int64_t playerId = 0;
};

// One country's line of the world cup table over a range of days.
struct Standing {
  std::string team;  // the country's code
  int64_t points = 0;
  int64_t played = 0;
  int64_t goalsFor = 0;
  int64_t goalsAgainst = 0;
};

// One sent world cup score, with the league points each side earns from it.
struct LeagueScore {
  std::string sessionId;
  int64_t day = 0;  // the league day of the match
  std::string team;
  std::string opponent;
  int teamGoals = 0;
  int opponentGoals = 0;
  int teamPoints = 0;
  int opponentPoints = 0;
};

enum class SessionOutcome { Recorded, Unknown, AlreadyUsed };

class Store {
 public:
  virtual ~Store() = default;

  // Creates the schema when it is missing and, when the store holds no player yet, seeds the
  // residents and notes `now` as the store's first start. Safe to run at every start and from
  // several processes at once.
  virtual void prepare(const std::vector<ResidentSeed>& residents, int64_t now) = 0;
  // The first start noted by prepare: the season and league calendars count from it.
  virtual int64_t createdAt() = 0;
  // A small write committed, for the health check: false or a StoreError (with the reason) when
  // the store cannot take one.
  virtual bool healthy() = 0;

  // Devices. `hashKey` is a one-way digest of the device's hash before registration, never the
  // hash itself: it lets the nickname request, which carries only the hash, find its device.
  virtual void announceDevice(const std::string& phoneId, const std::string& hashKey,
                              int64_t now) = 0;
  virtual std::optional<std::string> phoneByHashKey(const std::string& hashKey) = 0;

  // Players. `nameKey` is the name folded for the uniqueness check; the name is kept as typed.
  virtual Registration registerPlayer(const std::string& phoneId, const std::string& name,
                                      const std::string& nameKey, int64_t startScore,
                                      int64_t now) = 0;
  virtual std::optional<Player> player(int64_t id) = 0;
  virtual std::vector<Player> playersOfPhone(const std::string& phoneId) = 0;

  // The board: every player and resident by score, highest first, ties by id.
  virtual int64_t playerCount() = 0;
  virtual std::vector<Player> board(int64_t offset, int64_t limit) = 0;
  // 1-based place of the player in board order; 0 when there is no such player.
  virtual int64_t position(int64_t id) = 0;

  // Pairing. Picks up to `count` opponents for the player, those within `scoreLimit` of its score
  // first (in random order), then the nearest beyond it, and records them as the player's
  // current offer, replacing the previous one.
  virtual std::vector<Player> handOutOpponents(int64_t playerId, int64_t scoreLimit, int count,
                                               int64_t now) = 0;
  // Opens a pairing with an opponent of the player's current offer made at or after
  // `offeredSince`; the new pairing's id, or nothing when the opponent was not offered.
  virtual std::optional<int64_t> startPairing(int64_t playerId, int64_t opponentId,
                                              int64_t offeredSince, int64_t now) = 0;
  // Closes the newest open pairing the player started with the opponent and moves both scores:
  // the winner gains `points` and a win, the loser loses `points` (never below 0) and gains a
  // loss. False, changing nothing, when there is no open pairing.
  virtual bool recordResult(int64_t playerId, int64_t opponentId, bool playerWon, int playerGoals,
                            int opponentGoals, int64_t points, int64_t now) = 0;
  // Opens a pairing the server made itself (two people matched for a lockstep match, no offer
  // behind it), for recordResult to close; its id.
  virtual int64_t openServerPairing(int64_t playerId, int64_t opponentId, int64_t now) = 0;
  // Open pairings the player started before `startedBefore`: matches left without a result.
  virtual int64_t abandonedMatches(int64_t playerId, int64_t startedBefore) = 0;
  // The profile reply in one read: the player, its place on the board and its matches left.
  // The default asks the three questions one by one; a store may answer them in one statement.
  struct Profile {
    Player player;
    int64_t position = 0;
    int64_t abandoned = 0;
  };
  virtual std::optional<Profile> profile(int64_t playerId, int64_t startedBefore) {
    std::optional<Player> p = player(playerId);
    if (!p) return std::nullopt;
    return Profile{*p, position(playerId), abandonedMatches(playerId, startedBefore)};
  }
  // Closes those pairings as penalised and takes `points` (never below 0) for each; the number
  // penalised (0 changes nothing).
  virtual int64_t penalise(int64_t playerId, int64_t startedBefore, int64_t points,
                           int64_t now) = 0;

  // Seasons. When the stored season is below `season`, every player's and resident's record goes
  // back to its start (people: the start score and no games; residents: their seed), open
  // pairings close unscored and `season` is stored; true when this call did it.
  virtual bool beginSeason(int64_t season) = 0;

  // Rooms: notes the device as present in the room at `now`, then counts the devices present
  // since `since` plus the residents of the room.
  virtual int64_t roomPresence(const std::string& phoneId, int room, int64_t now,
                               int64_t since) = 0;

  // World cup. Sessions are handed out for a league day and spent by one sent score.
  virtual void createSession(const std::string& sessionId, int64_t day, int64_t now) = 0;
  virtual std::optional<int64_t> sessionDay(const std::string& sessionId) = 0;
  // Spends the session and records the score, in one transaction.
  virtual SessionOutcome recordLeagueScore(const LeagueScore& score, int64_t now) = 0;
  // The table from the scores of the days in [fromDay, toDay]; only countries with a score.
  virtual std::vector<Standing> standings(int64_t fromDay, int64_t toDay) = 0;
};

// Opens the store a --store setting names ("sqlite:PATH"); throws StoreError for an unknown form
// or a store that cannot be opened.
std::unique_ptr<Store> openStore(const std::string& url);

}  // namespace tv::server

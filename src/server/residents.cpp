#include "server/residents.h"

#include <array>
#include <string_view>

#include "server/nickname.h"

namespace tv::server {

namespace {

// Room 1 is the cheap room and the busiest; room 3 the dearest, with the strongest residents.
struct RoomPlan {
  int room;
  int residents;
  int lowestBalance;   // wins minus losses of the weakest resident
  int highestBalance;  // and of the strongest
};
constexpr std::array<RoomPlan, 3> kRooms = {{{1, 24, -12, 8}, {2, 18, 0, 20}, {3, 12, 12, 36}}};

constexpr std::array<std::string_view, 54> kNames = {
    "KeeperKaan",  "VolleyVera",  "NutmegNico",  "HeaderHana",  "CornerCem",   "LobLuca",
    "PostPieter",  "BicycleBo",   "SliderSue",   "ChipChen",    "TikiTaka",    "OffsideOz",
    "GoalieGus",   "PenaltyPia",  "CrossbarCal", "DribbleDee",  "FreeKickFin", "ShinPadSam",
    "TopBinsTia",  "StudsUp",     "WingerWes",   "LongBallLu",  "PanenkaPat",  "ClearanceC",
    "RabonaRay",   "BackheelBex", "SweeperSol",  "HatTrickHal", "PitchPerry",  "ExtraTimeEd",
    "ThroughBall", "CaptainCora", "GoldenBoot",  "KickOffKit",  "OneTwoOmar",  "BallBoyBen",
    "TurfTomas",   "ElbowEmre",   "StoppageSue", "WallPassWu",  "ScissorSara", "BootRoomBo",
    "TopSpinTed",  "HalfwayHux",  "FarPostFay",  "StrikerSkye", "ZonalZed",    "CleanSheet",
    "DerbyDan",    "CurlerCleo",  "SixYardSid",  "GaffaGina",   "OwnGoalOlly", "TrophyTess",
};

// splitmix64: a small, fixed generator, so the seeding is the same on every machine.
struct Draw {
  uint64_t state = 0x7265'7369'6465'6e74ULL;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int between(int lo, int hi) { return lo + static_cast<int>(next() % uint64_t(hi - lo + 1)); }
};

}  // namespace

std::vector<ResidentSeed> residentSeeds() {
  std::vector<ResidentSeed> out;
  Draw draw;
  std::size_t name = 0;
  for (const RoomPlan& plan : kRooms) {
    for (int i = 0; i < plan.residents; ++i, ++name) {
      // A record a real player could have: the score is the start score moved 25 per game, so
      // wins minus losses and the score agree.
      const int balance = draw.between(plan.lowestBalance, plan.highestBalance);
      int games = draw.between(20, 160);
      if (games < (balance < 0 ? -balance : balance)) games = balance < 0 ? -balance : balance;
      if ((games + balance) % 2 != 0) ++games;
      ResidentSeed seed;
      seed.name = std::string(kNames[name]);
      seed.nameKey = nameKey(seed.name);
      seed.room = plan.room;
      seed.wins = (games + balance) / 2;
      seed.losses = (games - balance) / 2;
      seed.score = kStartScore + kResultPoints * balance;
      out.push_back(seed);
    }
  }
  return out;
}

}  // namespace tv::server

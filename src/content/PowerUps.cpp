#include "content/PowerUps.h"

#include <cmath>
#include <string>
#include <vector>

#include "content/Paint.h"
#include "match/MainScript.h"
#include "platform/physics3d.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "powerups/powerUps_.h"
#include "powerups/powerUps_Taken.h"

namespace tv {

namespace {

using paint::hex;

// A template is a coin standing on its local y axis; the spawner turns it a quarter about z, so
// local x points up, local z along the pitch and the coin's faces look across it at the cameras.
// Icons are laid out on the face in (up, along) coordinates.
constexpr float kCoinDiameter = 0.9f;
constexpr float kCoinThickness = 0.12f;
constexpr float kIconThickness = 0.16f;  // pokes through both faces, so both sides show it
// The trigger is a little larger than the coin, as arcade pick-ups are: the ball spends most of
// play below 1 m, so one that flies by close enough to look like a touch takes it. Across the
// pitch it reaches 0.8 each way from x = 0.2, where nearly every ball in the air passes (bodies
// stand at x = 0, kick-offs drop at 0.23, the walls stand at 1.6).
const Vec3 kTriggerSize{1.2f, 1.6f, 1.2f};

enum class Icon { BallBig, BallSmall, JumpUp, JumpDown, Freeze, Basket, HeadBig, HeadSmall };
enum class Sign { None, Plus, Minus };

struct Kind {
  const char* name;
  const char* colour;  // the pick-up's colour word
  Icon icon;
  Sign sign;
  GameObject* powerUps_::*field;
};

const std::vector<Kind>& kinds() {
  using P = powerUps_;
  static const std::vector<Kind> k = {
      {"YELLOWpowerupballBiggerObj", "yellow", Icon::BallBig, Sign::Plus,
       &P::YELLOWpowerupballBiggerObj},
      {"YELLOWpowerupballSmallerObj", "yellow", Icon::BallSmall, Sign::Minus,
       &P::YELLOWpowerupballSmallerObj},
      {"GREENpowerupPlayerJumpIncrease", "green", Icon::JumpUp, Sign::None,
       &P::GREENpowerupPlayerJumpIncrease},
      {"GREENpowerupPlayerOppFreeze", "green", Icon::Freeze, Sign::None,
       &P::GREENpowerupPlayerOppFreeze},
      {"GREENpowerupBasketOwnDecrease", "green", Icon::Basket, Sign::Minus,
       &P::GREENpowerupBasketOwnDecrease},
      {"GREENpowerupBasketOppIncrease", "green", Icon::Basket, Sign::Plus,
       &P::GREENpowerupBasketOppIncrease},
      {"GREENpowerupHeadOwnIncrease", "green", Icon::HeadBig, Sign::Plus,
       &P::GREENpowerupHeadOwnIncrease},
      {"GREENpowerupHeadOppDecrease", "green", Icon::HeadSmall, Sign::Minus,
       &P::GREENpowerupHeadOppDecrease},
      {"REDpowerupPlayerJumpDecrease", "red", Icon::JumpDown, Sign::None,
       &P::REDpowerupPlayerJumpDecrease},
      {"REDpowerupPlayerOwnFreeze", "red", Icon::Freeze, Sign::None, &P::REDpowerupPlayerOwnFreeze},
      {"REDpowerupBasketOppDecrease", "red", Icon::Basket, Sign::Minus,
       &P::REDpowerupBasketOppDecrease},
      {"REDpowerupBasketOwnIncrease", "red", Icon::Basket, Sign::Plus,
       &P::REDpowerupBasketOwnIncrease},
      {"REDpowerupHeadOppIncrease", "red", Icon::HeadBig, Sign::Plus,
       &P::REDpowerupHeadOppIncrease},
      {"REDpowerupHeadOwnDecrease", "red", Icon::HeadSmall, Sign::Minus,
       &P::REDpowerupHeadOwnDecrease},
  };
  return k;
}

// Yellow acts on the ball, green helps the side that touched it last, red hinders that side.
Color coinColour(const std::string& colour) {
  if (colour == "yellow") return hex(0xf2c318);
  if (colour == "green") return hex(0x2fb84a);
  return hex(0xd8302c);
}

Color darker(Color c) { return Color(c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a); }

const Color kIconWhite = hex(0xfafafa);
const Color kIconDark = hex(0x202020);

// One piece of an icon: a unit mesh at (up, along) on the face, turned by degrees in the face.
void piece(Scene& scene, GameObject& coin, const std::string& name, MeshKind mesh, float up,
           float along, float height, float width, float degrees, Color colour,
           float thickness = kIconThickness) {
  GameObject& o = scene.create(name, &coin);
  o.transform().setLocalPosition(Vec3(up, 0.0f, along));
  o.transform().setLocalEulerAngles(Vec3(0.0f, degrees, 0.0f));
  auto& r = o.addComponent<MeshRenderer>();
  r.mesh = mesh;
  r.size = Vec3(height, thickness, width);
  r.material.color = colour;
}

void bar(Scene& scene, GameObject& coin, const std::string& name, float up, float along,
         float length, float width, float degrees, Color colour = kIconWhite) {
  piece(scene, coin, name, MeshKind::Box, up, along, length, width, degrees, colour);
}

// An arrow along the face's up axis: a shaft and a two-stroke head.
void arrow(Scene& scene, GameObject& coin, bool pointsUp) {
  const float tip = pointsUp ? 0.2f : -0.2f;
  const float back = pointsUp ? -1.0f : 1.0f;
  bar(scene, coin, "arrowShaft", 0.0f, 0.0f, 0.4f, 0.08f, 0.0f);
  bar(scene, coin, "arrowHeadA", tip + back * 0.07f, -0.07f, 0.2f, 0.07f,
      pointsUp ? 45.0f : -45.0f);
  bar(scene, coin, "arrowHeadB", tip + back * 0.07f, 0.07f, 0.2f, 0.07f, pointsUp ? -45.0f : 45.0f);
}

// Six arms from the centre, each with a little fork near its end.
void snowflake(Scene& scene, GameObject& coin) {
  for (int i = 0; i < 3; ++i)
    bar(scene, coin, "flakeArm" + std::to_string(i), 0.0f, 0.0f, 0.5f, 0.05f, 60.0f * i);
  for (int i = 0; i < 6; ++i) {
    const float a = glm::radians(60.0f * i);
    const float up = 0.17f * std::cos(a), along = 0.17f * std::sin(a);
    bar(scene, coin, "flakeFork" + std::to_string(i), up, along, 0.12f, 0.04f, 60.0f * i + 90.0f);
  }
}

// A hoop seen from the side: the rim on top, a net narrowing below it.
void basket(Scene& scene, GameObject& coin) {
  bar(scene, coin, "basketRim", 0.12f, 0.0f, 0.06f, 0.42f, 0.0f);
  bar(scene, coin, "basketNetA", -0.02f, -0.16f, 0.28f, 0.04f, -14.0f);
  bar(scene, coin, "basketNetB", -0.02f, 0.16f, 0.28f, 0.04f, 14.0f);
  bar(scene, coin, "basketNetBottom", -0.15f, 0.0f, 0.04f, 0.26f, 0.0f);
}

// A block head like the players' own, with two eyes looking down the pitch.
void head(Scene& scene, GameObject& coin, float size) {
  piece(scene, coin, "headBlock", MeshKind::Box, -0.02f, 0.0f, size, size, 0.0f, kIconWhite);
  const float eye = size * 0.18f;
  for (int i = 0; i < 2; ++i)
    piece(scene, coin, "headEye" + std::to_string(i), MeshKind::Box, size * 0.12f,
          (i == 0 ? -1.0f : 1.0f) * size * 0.22f, eye, eye, 0.0f, kIconDark,
          kIconThickness + 0.02f);
}

void sign(Scene& scene, GameObject& coin, Sign s) {
  if (s == Sign::None) return;
  constexpr float up = 0.24f, along = 0.24f;
  bar(scene, coin, "signBar", up, along, 0.04f, 0.14f, 0.0f);
  if (s == Sign::Plus) bar(scene, coin, "signStroke", up, along, 0.14f, 0.04f, 0.0f);
}

void icon(Scene& scene, GameObject& coin, Icon i) {
  switch (i) {
    case Icon::BallBig:
      piece(scene, coin, "iconBall", MeshKind::Sphere, 0.0f, 0.0f, 0.44f, 0.44f, 0.0f, kIconWhite,
            0.44f);
      break;
    case Icon::BallSmall:
      piece(scene, coin, "iconBall", MeshKind::Sphere, 0.0f, 0.0f, 0.2f, 0.2f, 0.0f, kIconWhite,
            0.2f);
      break;
    case Icon::JumpUp:
      arrow(scene, coin, true);
      break;
    case Icon::JumpDown:
      arrow(scene, coin, false);
      break;
    case Icon::Freeze:
      snowflake(scene, coin);
      break;
    case Icon::Basket:
      basket(scene, coin);
      break;
    case Icon::HeadBig:
      head(scene, coin, 0.36f);
      break;
    case Icon::HeadSmall:
      head(scene, coin, 0.18f);
      break;
  }
}

GameObject& buildTemplate(Scene& scene, const Kind& k) {
  GameObject& coin = scene.create(k.name);
  coin.setActive(false);  // a template: only its copies take part in play
  const Color c = coinColour(k.colour);
  auto& face = coin.addComponent<MeshRenderer>();
  face.mesh = MeshKind::Cylinder;
  face.size = Vec3(kCoinDiameter, kCoinThickness, kCoinDiameter);
  face.material.color = c;
  GameObject& rim = scene.create("rim", &coin);
  auto& r = rim.addComponent<MeshRenderer>();
  r.mesh = MeshKind::Cylinder;
  r.size = Vec3(kCoinDiameter + 0.1f, kCoinThickness * 0.7f, kCoinDiameter + 0.1f);
  r.material.color = darker(c);
  icon(scene, coin, k.icon);
  sign(scene, coin, k.sign);

  auto& trigger = coin.addComponent<BoxCollider>();
  trigger.isTrigger = true;
  trigger.size = kTriggerSize;
  auto& taken = coin.addComponent<powerUps_Taken>();
  taken.thisPowerUp = k.colour;
  return coin;
}

}  // namespace

void buildPowerUps(Scene& scene, GameObject& ball, MainScript& main) {
  auto* spawner = ball.getComponent<powerUps_>();
  for (const Kind& k : kinds()) {
    GameObject& t = buildTemplate(scene, k);
    if (spawner) spawner->*k.field = &t;
  }
  main.takenObj = scene.findIncludingInactive("takenObj");
}

}  // namespace tv

/*
 * Turns the parsed JSON of the two older figures and their small pitch into plain tuning structs,
 * then builds scene objects from those structs. The readers check each entry as they go and fail
 * on the entry at fault, so the builders can look parts up by path without checks of their own. A
 * path such as "LeftArm/Leg1" is the key that ties the halves together: the reader proves that it
 * is unique and that its parent comes earlier, and buildFigure relies on both. buildFigure makes
 * the shared rig of blocks, hinges, feet and pictures, and buildKicker and buildPuncher then add
 * the scripts that drive it. The builders return pointers or references to objects made by the
 * scene.
 */
#include "content/OlderBodies.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_map>

#include "content/BodyTuning.h"
#include "content/DataFile.h"
#include "content/Paint.h"
#include "olderbodies/GroundCheck.h"
#include "olderbodies/HeadCollider.h"
#include "olderbodies/LegGraundCheck.h"
#include "olderbodies/PlayerController.h"
#include "olderbodies/PlayerScript.h"
#include "olderbodies/areaEffector.h"
#include "olderbodies/shooterShoot.h"
#include "platform/physics2d.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace tv {

namespace {

using datafile::above;
using datafile::Entry;
using datafile::within;

// Lengths of the flat blocks and the floor: above 0, and no piece longer than the 24 m floor.
constexpr datafile::Range kSize = above(0.0, 24.0);
// Places in the x-y plane, within the floor's reach.
constexpr datafile::Range kPlace = within(-50.0, 50.0);
// Box2D takes a mass of 0 for a static body; the heaviest block, the kicker's trunk, is 6 kg.
constexpr datafile::Range kMass = above(0.0, 100.0);

// onBody may be left out and then stays false, which puts the hinge on the part itself.
OlderJointData readJoint(const Entry& j) {
  OlderJointData d;
  if (j.has("onBody")) d.onBody = j["onBody"].flag();
  d.anchor = j["anchor"].vec2(kPlace);
  // A hinge turns at most half a turn either way.
  d.limits = j["limits"].window(within(-180.0, 180.0));
  d.motor = j["motor"].flag();
  // 0 is a free hinge; negative torque has no meaning to Box2D.
  d.maxMotorTorque = j["maxMotorTorque"].number(within(0.0, 1e6));
  return d;
}

// Which fields are read depends on the kind: mass and joint belong to a part, isLeft to a foot,
// and a picture needs neither. Fields of another kind keep their struct defaults.
OlderPartData readPart(const Entry& item) {
  OlderPartData d;
  d.part = item["part"].name();
  // Paths are joined with '/', so a part named "LeftArm/Leg1" could not be told from a Leg1
  // hanging from LeftArm.
  if (d.part.find('/') != std::string::npos) item["part"].fail("is not a plain name");
  // The same entry under a path that also carries the part's name, so a failure further down says
  // which part it is about.
  const Entry p = item.as(item.path() + " (" + d.part + ")");
  d.parent = p["parent"].text();
  const std::string kind = p["kind"].oneOf({"part", "foot", "picture"});
  if (kind == "foot")
    d.kind = OlderPartData::Kind::Foot;
  else if (kind == "picture")
    d.kind = OlderPartData::Kind::Picture;
  else
    d.kind = OlderPartData::Kind::Part;
  d.position = p["position"].vec2(kPlace);
  d.size = p["size"].vec2(kSize);
  if (d.kind == OlderPartData::Kind::Part) {
    d.mass = p["mass"].number(kMass);
    d.joint = readJoint(p["joint"]);
    // buildFigure places such a hinge in the body's frame by adding the part's position to the
    // anchor. That sum is right just for a direct child of the body, since a deeper part's
    // position is relative to its own parent.
    if (d.joint.onBody && !d.parent.empty())
      p["joint"]["onBody"].fail("needs a part hanging from the body");
    // Three states in one int: a missing entry leaves -1 and buildPuncher adds no LegGraundCheck,
    // false gives 0 and true gives 1.
    if (p.has("LeftOrLeg")) d.legCheck = p["LeftOrLeg"].flag() ? 1 : 0;
  } else if (d.kind == OlderPartData::Kind::Foot) {
    d.isLeft = p["isLeft"].flag();
  }
  return d;
}

OlderPitchBox readBox(const Entry& b) {
  OlderPitchBox d;
  d.name = b["name"].name();
  d.center = b["center"].vec2(kPlace);
  d.size = b["size"].vec2(kSize);
  return d;
}

std::vector<OlderPitchBox> readBoxes(const Entry& list) {
  std::vector<OlderPitchBox> out;
  const size_t n = list.count();
  for (size_t i = 0; i < n; ++i) out.push_back(readBox(list.item(i)));
  return out;
}

// Reads the body, then its parts in file order. The order matters: a parent must be listed before
// whatever hangs from it, because buildFigure creates the objects in one pass over the same list.
OlderFigureData readFigure(const Entry& f) {
  OlderFigureData d;
  d.name = f.value("name").name();
  d.spot = f.value("spot").vec2(kPlace);
  const Vec3 c = f.value("color").vec3(within(0.0, 1.0));
  d.color = Color(c.x, c.y, c.z, 1.0f);
  const Entry body = f["body"];
  d.bodySize = body["size"].vec2(kSize);
  d.bodyMass = body["mass"].number(kMass);
  const Entry parts = f["parts"];
  const size_t n = parts.count();
  if (n > kMaxBodyParts)
    parts.fail("holds " + std::to_string(n) + " parts; a body may have at most " +
               std::to_string(kMaxBodyParts));
  std::vector<std::string> blocks;  // paths of the parts with a body, which others may hang from
  // Paths of the parts of every kind read so far. Keeping it apart from blocks lets a parent that
  // is not listed yet fail with a different message from one that is listed but is a foot or a
  // picture.
  std::vector<std::string> seen;
  for (size_t i = 0; i < n; ++i) {
    const Entry item = parts.item(i);
    OlderPartData p = readPart(item);
    if (!p.parent.empty()) {
      const Entry parent = item.as(item.path() + " (" + p.part + ")")["parent"];
      if (std::find(seen.begin(), seen.end(), p.parent) == seen.end())
        parent.reference(seen, "part listed before it");
      parent.reference(blocks, "part with a body");
    }
    // Compares whole paths, so LeftArm/Leg1 and RightArm/Leg1 may share a name, while two Leg1
    // entries under LeftArm may not.
    if (std::find(seen.begin(), seen.end(), p.path()) != seen.end())
      item.fail("is part " + p.path() + " a second time");
    // The body itself is the root: a part without a parent hangs one joint below it.
    const std::string path = p.path();
    // One more than the number of slashes: "Head" is 1 deep and "LeftArm/Leg1" is 2. Feet and
    // pictures are counted in the same way, though they have no joint.
    const auto depth = 1 + std::count(path.begin(), path.end(), '/');
    if (depth > kMaxBodyDepth)
      item.as(item.path() + " (" + path + ")")
          .fail("hangs " + std::to_string(depth) +
                " joints below the body; a body may be at most " + std::to_string(kMaxBodyDepth) +
                " deep");
    seen.push_back(p.path());
    if (p.kind == OlderPartData::Kind::Part) blocks.push_back(p.path());
    // Moved last, since path() above still reads the strings of p.
    d.parts.push_back(std::move(p));
  }
  return d;
}

// Fails unless each path names a part of kind Part; a picture or foot at that path does not count.
// The builders fetch several of these with at(), which would otherwise throw std::out_of_range
// with no word about the data file.
void require(const OlderFigureData& f, const Entry& figure,
             std::initializer_list<const char*> paths) {
  for (const char* path : paths) {
    bool found = false;
    for (const OlderPartData& p : f.parts)
      found = found || (p.path() == path && p.kind == OlderPartData::Kind::Part);
    if (!found) figure["parts"].fail(std::string("has no part ") + path);
  }
}

}  // namespace

// Each figure is read in full before require() runs on it, because require() searches the finished
// part list.
OlderBodiesTuning readOlderBodiesTuning(const Entry& root) {
  OlderBodiesTuning t;
  const Entry pieces = root["ground"]["pieces"];
  const size_t n = pieces.count(1);
  for (size_t i = 0; i < n; ++i) {
    const Entry piece = pieces.item(i);
    OlderGroundPiece g;
    g.name = piece["name"].text();
    g.tag = piece["tag"].text();
    g.center = piece["center"].vec2(kPlace);
    g.size = piece["size"].vec2(kSize);
    t.ground.push_back(std::move(g));
  }

  const Entry pitch = root["pitch"];
  const Entry ball = pitch["ball"];
  t.ball.name = ball["name"].name();
  t.ball.spot = ball["spot"].vec2(kPlace);
  t.ball.radius = ball["radius"].number(kSize);
  t.ball.mass = ball["mass"].number(kMass);
  t.sideZones = readBoxes(pitch["sideZones"]);
  t.bumpers = readBoxes(pitch["bumpers"]);

  const Entry k = root["kicker"];
  t.kicker = readFigure(k);
  // A jump force for one 0.02 s step; negative would pull the figure into the floor.
  t.ziplamaFactor = k.value("ziplama_factor").number(within(0.0, 1e5));
  t.kickingLeg = k.value("kickingLeg").text();
  require(t.kicker, k, {"Head", "LeftLeg", "RightLeg", "LeftArm", "RightArm"});
  // The kicking leg is chosen by the data, so it is checked separately from the fixed names. It is
  // a path, so a nested part would pass too.
  require(t.kicker, k, {t.kickingLeg.c_str()});

  const Entry p = root["puncher"];
  t.puncher = readFigure(p);
  const Entry sign = p.value("sign");
  const int s = sign.integer(within(-1.0, 1.0));
  // The range above lets 0 through with -1 and 1, but a facing needs a side: buildPuncher mirrors
  // the rig when the sign is below 0.
  if (s == 0) sign.fail("must be 1 or -1");
  t.sign = s;
  t.normalMotorSpeed = p.value("normalMotorSpeed").number();
  t.headColliderTag = p.value("headColliderTag").text();
  require(t.puncher, p,
          {"Head", "LeftLeg", "RightLeg", "LeftArm", "RightArm", "LeftArm/Leg1", "RightArm/Leg1"});
  return t;
}

// The callback fills t by reference while readFile runs, so a failure thrown from the reader
// leaves this function without returning half-read data.
OlderBodiesTuning loadOlderBodiesTuning(const std::filesystem::path& dir) {
  OlderBodiesTuning t;
  datafile::readFile(dir / "older_bodies.json",
                     [&](const Entry& root) { t = readOlderBodiesTuning(root); });
  return t;
}

namespace {

constexpr float kDepth = 0.4f;  // how thick the older bodies' blocks are drawn

// Drawing alone: it adds no collider, so callers give the BoxCollider2D the same size to keep the
// picture and the physics in step.
void look(GameObject& o, Vec2 size, Color color) {
  auto& r = o.addComponent<MeshRenderer>();
  r.size = Vec3(size, kDepth);
  r.material.color = color;
}

// The faces the puncher shows: a shout while punching, a straight mouth at rest, a grin.
std::vector<TexturePtr> makeMouths() {
  auto mouth = [](const char* name, int style) {
    auto t = std::make_shared<Texture>(name, 32, 16, [style](Image& img) {
      paint::fill(img, [style](float u, float v) {
        // Moves the origin to the middle of the texture, with x and y running from -1 to 1. The
        // grin follows y = 0.5 * (1 - x * x), which is 0.5 in the middle and about 0.14 at x =
        // 0.85, where the stroke ends.
        const float x = (u - 0.5f) * 2.0f, y = (v - 0.5f) * 2.0f;
        bool ink = false;
        if (style == 0)
          ink = x * x + y * y < 0.7f;  // open
        else if (style == 1)
          ink = std::abs(y) < 0.18f && std::abs(x) < 0.8f;  // shut
        else
          ink = std::abs(y - 0.5f * (1.0f - x * x)) < 0.2f && std::abs(x) < 0.85f;  // grin
        // Everything outside the ink has alpha 0, so the head's block shows through around the
        // mouth.
        return ink ? Color(0.25f, 0.05f, 0.05f, 1.0f) : Color(0.0f, 0.0f, 0.0f, 0.0f);
      });
    });
    t->repeat = false;
    return t;
  };
  // The order is the index into PlayerScript's mouths; buildPuncher starts with entry 1, the shut
  // one.
  return {mouth("mouthShout", 0), mouth("mouthRest", 1), mouth("mouthGrin", 2)};
}

struct Figure {
  GameObject* root = nullptr;
  std::unordered_map<std::string, GameObject*> parts;  // by path below the body
};

// Creates the body and then each part below its parent, in list order. With mirror set, the x of
// each local position and anchor is negated; as this happens at every level, the whole figure
// comes out flipped. Part names are not swapped, so "LeftArm" still finds the left arm's data on
// the other side.
Figure buildFigure(Scene& scene, const OlderFigureData& d, const std::string& name, Vec2 spot,
                   bool mirror) {
  const auto rig = [mirror](Vec2 v) { return mirror ? Vec2(-v.x, v.y) : v; };
  // A mirrored hinge turns the other way, so both ends change sign and swap places to keep the low
  // one first: (-30, 90) becomes (-90, 30).
  const auto window = [mirror](Vec2 w) { return mirror ? Vec2(-w.y, -w.x) : w; };
  Figure f;
  GameObject& root = scene.create(name);
  f.root = &root;
  root.transform().setPosition(Vec3(spot, 0.0f));
  auto& body = root.addComponent<Rigidbody2D>();
  body.setMass(d.bodyMass);
  // One figure's blocks overlap at their hinges and never push each other apart.
  const int group = static_cast<int>(root.id() % 30000) + 1;
  // Every block of this figure gets the same number, derived from the root's id: 60005 gives 6.
  // The + 1 keeps a non-negative id from giving 0.
  body.setCollisionGroup(group);
  root.addComponent<BoxCollider2D>().size = d.bodySize;
  look(root, d.bodySize, d.color);

  for (const OlderPartData& p : d.parts) {
    // at() throws if the parent has not been created yet; readFigure has already refused such a
    // list.
    GameObject* parent = p.parent.empty() ? &root : f.parts.at(p.parent);
    GameObject& part = scene.create(p.part, parent);
    part.transform().setLocalPosition(Vec3(rig(p.position), 0.0f));
    f.parts[p.path()] = &part;
    switch (p.kind) {
      case OlderPartData::Kind::Part: {
        auto& rb = part.addComponent<Rigidbody2D>();
        rb.setMass(p.mass);
        rb.setCollisionGroup(group);
        part.addComponent<BoxCollider2D>().size = p.size;
        look(part, p.size, d.color * Color(0.85f, 0.85f, 0.85f, 1.0f));
        HingeJoint2D* j = nullptr;
        if (p.joint.onBody) {
          j = &root.addComponent<HingeJoint2D>();
          j->connectedBody = &rb;
          // The joint lives on the root here, so the anchor is moved from the part's frame to the
          // body's before mirroring. A part at (0.3, 0.5) with anchor (0, -0.2) gives (0.3, 0.3),
          // or (-0.3, 0.3) when mirrored.
          j->anchor = rig(p.position + p.joint.anchor);
        } else {
          j = &part.addComponent<HingeJoint2D>();
          // The parent has a Rigidbody2D because it is either the root or a path readFigure found
          // among the blocks.
          j->connectedBody = parent->getComponent<Rigidbody2D>();
          j->anchor = rig(p.joint.anchor);
        }
        const Vec2 limits = window(p.joint.limits);
        j->useLimits = true;
        j->limits = {limits.x, limits.y};
        j->useMotor = p.joint.motor;
        // Speed 0 makes an enabled motor resist turning, up to the given torque, until a speed is
        // set on it.
        j->motor = {0.0f, p.joint.maxMotorTorque};
        break;
      }
      case OlderPartData::Kind::Foot: {
        // A foot gets a trigger box but no Rigidbody2D, which is why no other part may hang from
        // one.
        auto& trigger = part.addComponent<BoxCollider2D>();
        trigger.size = p.size;
        trigger.isTrigger = true;
        part.addComponent<GroundCheck>().isLeft = p.isLeft;
        break;
      }
      case OlderPartData::Kind::Picture: {
        auto& r = part.addComponent<MeshRenderer>();
        r.size = Vec3(p.size, 0.02f);
        // With a thickness of 0.02 this centre, z = -0.21, puts the slab between -0.22 and -0.20,
        // just touching the block's face at -0.20 instead of sharing its depth.
        r.center = Vec3(0.0f, 0.0f,
                        -0.5f * kDepth - 0.01f);  // on the face of the block, towards the camera
        r.material.unlit = true;
        r.material.forceBlend = true;
        break;
      }
    }
  }
  return f;
}

// Exact names: any other name, even one starting with "Red", builds an unmirrored kicker.
bool isRedName(const std::string& n) { return n == "RedPlayer1" || n == "RedPlayer2"; }

}  // namespace

// The pieces get a collider and no Rigidbody2D, so nothing here makes them move. The result
// follows the order of the data.
std::vector<GameObject*> buildOlderGround(Scene& scene, const OlderBodiesTuning& t) {
  std::vector<GameObject*> out;
  for (const OlderGroundPiece& g : t.ground) {
    GameObject& o = scene.create(g.name);
    o.setTag(g.tag);
    o.transform().setPosition(Vec3(g.center, 0.0f));
    o.addComponent<BoxCollider2D>().size = g.size;
    look(o, g.size, Color(0.3f, 0.6f, 0.25f, 1.0f));
    out.push_back(&o);
  }
  return out;
}

// The name and spot passed in are used in place of those in t.kicker, so one tuning can make
// several kickers. The at() calls rely on the paths checked by readOlderBodiesTuning; a tuning
// filled by hand must hold them too.
GameObject& buildKicker(Scene& scene, const OlderBodiesTuning& t, const std::string& name,
                        Vec2 spot) {
  Figure f = buildFigure(scene, t.kicker, name, spot, isRedName(name));
  auto& pc = f.root->addComponent<PlayerController>();
  pc.ziplama_factor = t.ziplamaFactor;
  pc.tekmebacak = f.parts.at(t.kickingLeg);
  pc.tekmeel1 = f.parts.at("LeftArm");
  pc.tekmeel2 = f.parts.at("RightArm");
  return *f.root;
}

// Unlike the kicker, the side comes from the tuning's sign and not from the name, so every puncher
// built from one tuning faces the same way.
GameObject& buildPuncher(Scene& scene, const OlderBodiesTuning& t, const std::string& name,
                         Vec2 spot) {
  Figure f = buildFigure(scene, t.puncher, name, spot, t.sign < 0);
  for (const OlderPartData& p : t.puncher.parts) {
    if (p.legCheck >= 0)
      f.parts.at(p.path())->addComponent<LegGraundCheck>().LeftOrLeg = p.legCheck == 1;
  }
  f.parts.at("Head")->addComponent<HeadCollider>().tag = t.headColliderTag;
  auto& ps = f.root->addComponent<PlayerScript>();
  ps.sign = t.sign;
  ps.normalMotor.motorSpeed = t.normalMotorSpeed;
  ps.mouths = makeMouths();
  // The mouth is optional: require() does not ask for it, and a figure without one is built with
  // no face texture.
  if (auto it = f.parts.find("Head/Mouth"); it != f.parts.end())
    if (auto* r = it->second->getComponent<MeshRenderer>()) r->material.texture = ps.mouths[1];
  return *f.root;
}

GameObject& buildOlderBall(Scene& scene, const OlderBodiesTuning& t) {
  GameObject& o = scene.create(t.ball.name);
  o.transform().setPosition(Vec3(t.ball.spot, 0.0f));
  o.addComponent<Rigidbody2D>().setMass(t.ball.mass);
  o.addComponent<CircleCollider2D>().radius = t.ball.radius;
  auto& r = o.addComponent<MeshRenderer>();
  r.mesh = MeshKind::Sphere;
  // The mesh is sized by diameter and the collider by radius: a radius of 0.5 draws a sphere 1
  // across.
  r.size = Vec3(2.0f * t.ball.radius);
  r.material.color = Color(0.95f, 0.95f, 0.95f, 1.0f);
  return o;
}

// The zones have no renderer, so they are invisible, and as triggers they report contact without
// blocking anything.
std::vector<GameObject*> buildSideZones(Scene& scene, const OlderBodiesTuning& t) {
  std::vector<GameObject*> out;
  for (const OlderPitchBox& z : t.sideZones) {
    GameObject& o = scene.create(z.name);
    o.transform().setPosition(Vec3(z.center, 0.0f));
    auto& trigger = o.addComponent<BoxCollider2D>();
    trigger.size = z.size;
    trigger.isTrigger = true;
    o.addComponent<areaEffector>();
    out.push_back(&o);
  }
  return out;
}

// The collider sits on the bumper and the picture on a child at the same place. look() is not used
// because it would put a lit mesh on the bumper itself.
std::vector<GameObject*> buildBumpers(Scene& scene, const OlderBodiesTuning& t) {
  std::vector<GameObject*> out;
  for (const OlderPitchBox& b : t.bumpers) {
    GameObject& o = scene.create(b.name);
    o.transform().setPosition(Vec3(b.center, 0.0f));
    o.addComponent<BoxCollider2D>().size = b.size;
    GameObject& sprite = scene.create("New Sprite", &o);
    auto& r = sprite.addComponent<MeshRenderer>();
    r.size = Vec3(b.size, kDepth);
    r.material.unlit = true;  // the bumper's state reads at a glance: green ready, red resting
    o.addComponent<shooterShoot>();
    out.push_back(&o);
  }
  return out;
}

// Builds one of everything under the data's own names and spots. The kicker still goes through
// isRedName, so a red name in the data mirrors it. Each call creates a new set of objects.
OlderBodies buildOlderBodies(Scene& scene, const OlderBodiesTuning& t) {
  OlderBodies out;
  out.ground = buildOlderGround(scene, t);
  out.ball = &buildOlderBall(scene, t);
  out.sideZones = buildSideZones(scene, t);
  out.bumpers = buildBumpers(scene, t);
  out.kicker = &buildKicker(scene, t, t.kicker.name, t.kicker.spot);
  out.puncher = &buildPuncher(scene, t, t.puncher.name, t.puncher.spot);
  return out;
}

}  // namespace tv

#include "content/OlderBodies.h"

#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_map>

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

using datafile::entry;
using datafile::fail;
using datafile::finiteNumber;
using datafile::valueOf;
using nlohmann::json;

Vec2 vec2(const json& v, const std::string& where) {
  if (!v.is_array() || v.size() != 2) fail("\"" + where + "\" is not 2 numbers");
  return Vec2(finiteNumber(v[0], where), finiteNumber(v[1], where));
}

Vec2 positiveSize(const json& v, const std::string& where) {
  const Vec2 s = vec2(v, where);
  if (!(s.x > 0.0f && s.y > 0.0f)) fail("\"" + where + "\" must be above 0 both ways");
  return s;
}

float positive(const json& v, const std::string& where) {
  const float f = finiteNumber(v, where);
  if (!(f > 0.0f)) fail("\"" + where + "\" must be above 0");
  return f;
}

std::string text(const json& v, const std::string& where) {
  if (!v.is_string()) fail("\"" + where + "\" is not text");
  return v.get<std::string>();
}

bool flag(const json& v, const std::string& where) {
  if (!v.is_boolean()) fail("\"" + where + "\" is not true or false");
  return v.get<bool>();
}

OlderJointData readJoint(const json& j, const std::string& where) {
  OlderJointData d;
  if (j.contains("onBody")) d.onBody = flag(j.at("onBody"), where + ".onBody");
  d.anchor = vec2(entry(j, where, "anchor"), where + ".anchor");
  d.limits = vec2(entry(j, where, "limits"), where + ".limits");
  if (!(d.limits.x < d.limits.y))
    fail("\"" + where + ".limits\" is an empty window (low must be below high)");
  d.motor = flag(entry(j, where, "motor"), where + ".motor");
  d.maxMotorTorque = finiteNumber(entry(j, where, "maxMotorTorque"), where + ".maxMotorTorque");
  if (d.maxMotorTorque < 0.0f) fail("\"" + where + ".maxMotorTorque\" is negative");
  return d;
}

OlderPartData readPart(const json& p, const std::string& where) {
  OlderPartData d;
  d.part = text(entry(p, where, "part"), where + ".part");
  if (d.part.empty() || d.part.find('/') != std::string::npos)
    fail("\"" + where + ".part\" is not a plain name");
  const std::string at = where + " (" + d.part + ")";
  d.parent = text(entry(p, at, "parent"), at + ".parent");
  const std::string kind = text(entry(p, at, "kind"), at + ".kind");
  if (kind == "part")
    d.kind = OlderPartData::Kind::Part;
  else if (kind == "foot")
    d.kind = OlderPartData::Kind::Foot;
  else if (kind == "picture")
    d.kind = OlderPartData::Kind::Picture;
  else
    fail("\"" + at + ".kind\" is \"" + kind + "\", not part, foot or picture");
  d.position = vec2(entry(p, at, "position"), at + ".position");
  d.size = positiveSize(entry(p, at, "size"), at + ".size");
  if (d.kind == OlderPartData::Kind::Part) {
    d.mass = positive(entry(p, at, "mass"), at + ".mass");
    d.joint = readJoint(entry(p, at, "joint"), at + ".joint");
    if (d.joint.onBody && !d.parent.empty())
      fail("\"" + at + ".joint.onBody\" needs a part hanging from the body");
    if (p.contains("LeftOrLeg")) d.legCheck = flag(p.at("LeftOrLeg"), at + ".LeftOrLeg") ? 1 : 0;
  } else if (d.kind == OlderPartData::Kind::Foot) {
    d.isLeft = flag(entry(p, at, "isLeft"), at + ".isLeft");
  }
  return d;
}

OlderPitchBox readBox(const json& b, const std::string& where) {
  OlderPitchBox d;
  d.name = text(entry(b, where, "name"), where + ".name");
  if (d.name.empty()) fail("\"" + where + ".name\" is empty");
  d.center = vec2(entry(b, where, "center"), where + ".center");
  d.size = positiveSize(entry(b, where, "size"), where + ".size");
  return d;
}

std::vector<OlderPitchBox> readBoxes(const json& pitch, const std::string& key) {
  const json& list = entry(pitch, "pitch", key);
  if (!list.is_array()) fail("\"pitch." + key + "\" is not a list");
  std::vector<OlderPitchBox> out;
  for (size_t i = 0; i < list.size(); ++i)
    out.push_back(readBox(list[i], "pitch." + key + "[" + std::to_string(i) + "]"));
  return out;
}

OlderFigureData readFigure(const json& f, const std::string& where) {
  OlderFigureData d;
  d.name = text(valueOf(f, where, "name"), where + ".name");
  if (d.name.empty()) fail("\"" + where + ".name\" is empty");
  d.spot = vec2(valueOf(f, where, "spot"), where + ".spot");
  const json& c = valueOf(f, where, "color");
  if (!c.is_array() || c.size() != 3) fail("\"" + where + ".color\" is not 3 numbers");
  d.color = Color(finiteNumber(c[0], where + ".color"), finiteNumber(c[1], where + ".color"),
                  finiteNumber(c[2], where + ".color"), 1.0f);
  const json& body = entry(f, where, "body");
  d.bodySize = positiveSize(entry(body, where + ".body", "size"), where + ".body.size");
  d.bodyMass = positive(entry(body, where + ".body", "mass"), where + ".body.mass");
  const json& parts = entry(f, where, "parts");
  if (!parts.is_array()) fail("\"" + where + ".parts\" is not a list");
  std::unordered_map<std::string, OlderPartData::Kind> seen;
  for (size_t i = 0; i < parts.size(); ++i) {
    OlderPartData p = readPart(parts[i], where + ".parts[" + std::to_string(i) + "]");
    if (!p.parent.empty()) {
      auto it = seen.find(p.parent);
      if (it == seen.end())
        fail("\"" + where + "\": part " + p.path() + " comes before its parent");
      if (it->second != OlderPartData::Kind::Part)
        fail("\"" + where + "\": part " + p.path() + " hangs from a part without a body");
    }
    if (!seen.emplace(p.path(), p.kind).second)
      fail("\"" + where + "\": part " + p.path() + " is there twice");
    d.parts.push_back(std::move(p));
  }
  return d;
}

void require(const OlderFigureData& f, const std::string& where,
             std::initializer_list<const char*> paths) {
  for (const char* path : paths) {
    bool found = false;
    for (const OlderPartData& p : f.parts)
      found = found || (p.path() == path && p.kind == OlderPartData::Kind::Part);
    if (!found) fail("\"" + where + ".parts\" has no part " + path);
  }
}

}  // namespace

OlderBodiesTuning loadOlderBodiesTuning(const std::filesystem::path& dir) {
  OlderBodiesTuning t;
  datafile::readFile(dir / "older_bodies.json", [&](const json& j) {
    const json& pieces = entry(entry(j, "", "ground"), "ground", "pieces");
    if (!pieces.is_array() || pieces.empty()) fail("\"ground.pieces\" is not a list of pieces");
    for (size_t i = 0; i < pieces.size(); ++i) {
      const std::string where = "ground.pieces[" + std::to_string(i) + "]";
      OlderGroundPiece g;
      g.name = text(entry(pieces[i], where, "name"), where + ".name");
      g.tag = text(entry(pieces[i], where, "tag"), where + ".tag");
      g.center = vec2(entry(pieces[i], where, "center"), where + ".center");
      g.size = positiveSize(entry(pieces[i], where, "size"), where + ".size");
      t.ground.push_back(std::move(g));
    }

    const json& pitch = entry(j, "", "pitch");
    const json& ball = entry(pitch, "pitch", "ball");
    t.ball.name = text(entry(ball, "pitch.ball", "name"), "pitch.ball.name");
    if (t.ball.name.empty()) fail("\"pitch.ball.name\" is empty");
    t.ball.spot = vec2(entry(ball, "pitch.ball", "spot"), "pitch.ball.spot");
    t.ball.radius = positive(entry(ball, "pitch.ball", "radius"), "pitch.ball.radius");
    t.ball.mass = positive(entry(ball, "pitch.ball", "mass"), "pitch.ball.mass");
    t.sideZones = readBoxes(pitch, "sideZones");
    t.bumpers = readBoxes(pitch, "bumpers");

    const json& k = entry(j, "", "kicker");
    t.kicker = readFigure(k, "kicker");
    t.ziplamaFactor = finiteNumber(valueOf(k, "kicker", "ziplama_factor"), "kicker.ziplama_factor");
    t.kickingLeg = text(valueOf(k, "kicker", "kickingLeg"), "kicker.kickingLeg");
    require(t.kicker, "kicker", {"Head", "LeftLeg", "RightLeg", "LeftArm", "RightArm"});
    require(t.kicker, "kicker", {t.kickingLeg.c_str()});

    const json& p = entry(j, "", "puncher");
    t.puncher = readFigure(p, "puncher");
    const float sign = finiteNumber(valueOf(p, "puncher", "sign"), "puncher.sign");
    if (sign != 1.0f && sign != -1.0f) fail("\"puncher.sign\" must be 1 or -1");
    t.sign = static_cast<int>(sign);
    t.normalMotorSpeed =
        finiteNumber(valueOf(p, "puncher", "normalMotorSpeed"), "puncher.normalMotorSpeed");
    t.headColliderTag = text(valueOf(p, "puncher", "headColliderTag"), "puncher.headColliderTag");
    require(
        t.puncher, "puncher",
        {"Head", "LeftLeg", "RightLeg", "LeftArm", "RightArm", "LeftArm/Leg1", "RightArm/Leg1"});
  });
  return t;
}

namespace {

constexpr float kDepth = 0.4f;  // how thick the older bodies' blocks are drawn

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
        const float x = (u - 0.5f) * 2.0f, y = (v - 0.5f) * 2.0f;
        bool ink = false;
        if (style == 0)
          ink = x * x + y * y < 0.7f;  // open
        else if (style == 1)
          ink = std::abs(y) < 0.18f && std::abs(x) < 0.8f;  // shut
        else
          ink = std::abs(y - 0.5f * (1.0f - x * x)) < 0.2f && std::abs(x) < 0.85f;  // grin
        return ink ? Color(0.25f, 0.05f, 0.05f, 1.0f) : Color(0.0f, 0.0f, 0.0f, 0.0f);
      });
    });
    t->repeat = false;
    return t;
  };
  return {mouth("mouthShout", 0), mouth("mouthRest", 1), mouth("mouthGrin", 2)};
}

struct Figure {
  GameObject* root = nullptr;
  std::unordered_map<std::string, GameObject*> parts;  // by path below the body
};

Figure buildFigure(Scene& scene, const OlderFigureData& d, const std::string& name, Vec2 spot,
                   bool mirror) {
  const auto rig = [mirror](Vec2 v) { return mirror ? Vec2(-v.x, v.y) : v; };
  const auto window = [mirror](Vec2 w) { return mirror ? Vec2(-w.y, -w.x) : w; };
  Figure f;
  GameObject& root = scene.create(name);
  f.root = &root;
  root.transform().setPosition(Vec3(spot, 0.0f));
  auto& body = root.addComponent<Rigidbody2D>();
  body.setMass(d.bodyMass);
  // One figure's blocks overlap at their hinges and never push each other apart.
  const int group = static_cast<int>(root.id() % 30000) + 1;
  body.setCollisionGroup(group);
  root.addComponent<BoxCollider2D>().size = d.bodySize;
  look(root, d.bodySize, d.color);

  for (const OlderPartData& p : d.parts) {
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
          j->anchor = rig(p.position + p.joint.anchor);
        } else {
          j = &part.addComponent<HingeJoint2D>();
          j->connectedBody = parent->getComponent<Rigidbody2D>();
          j->anchor = rig(p.joint.anchor);
        }
        const Vec2 limits = window(p.joint.limits);
        j->useLimits = true;
        j->limits = {limits.x, limits.y};
        j->useMotor = p.joint.motor;
        j->motor = {0.0f, p.joint.maxMotorTorque};
        break;
      }
      case OlderPartData::Kind::Foot: {
        auto& trigger = part.addComponent<BoxCollider2D>();
        trigger.size = p.size;
        trigger.isTrigger = true;
        part.addComponent<GroundCheck>().isLeft = p.isLeft;
        break;
      }
      case OlderPartData::Kind::Picture: {
        auto& r = part.addComponent<MeshRenderer>();
        r.size = Vec3(p.size, 0.02f);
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

bool isRedName(const std::string& n) { return n == "RedPlayer1" || n == "RedPlayer2"; }

}  // namespace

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
  r.size = Vec3(2.0f * t.ball.radius);
  r.material.color = Color(0.95f, 0.95f, 0.95f, 1.0f);
  return o;
}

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

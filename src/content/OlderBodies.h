#pragma once
// The two older bodies, a kicker (PlayerController) and a puncher (PlayerScript), the two-piece
// floor they stand on and the 2D ball with its side zones and bumpers, built from
// assets/older_bodies.json. No match places them; tests and demos do.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/ui.h"

namespace tv {

class Scene;
class GameObject;
namespace datafile {
class Entry;
}

struct OlderJointData {
  bool onBody = false;  // the hinge sits on the body, with the part as its connected body
  Vec2 anchor{0.0f};    // in the part's frame
  Vec2 limits{0.0f};    // low, high
  bool motor = false;
  float maxMotorTorque = 0.0f;
};

struct OlderPartData {
  enum class Kind { Part, Foot, Picture };
  std::string part;    // the object's name
  std::string parent;  // path of the parent part below the body ("" for the body itself)
  Kind kind = Kind::Part;
  Vec2 position{0.0f};  // local to the parent
  Vec2 size{1.0f};
  float mass = 1.0f;     // parts only
  OlderJointData joint;  // parts only
  bool isLeft = false;   // feet: which GroundCheck flag
  int legCheck = -1;     // -1 none; 0 right leg, 1 left leg (LegGraundCheck)
  std::string path() const { return parent.empty() ? part : parent + "/" + part; }
};

struct OlderFigureData {
  std::string name;
  Vec2 spot{0.0f};
  Color color{1.0f};
  Vec2 bodySize{1.0f};
  float bodyMass = 1.0f;
  std::vector<OlderPartData> parts;
};

struct OlderGroundPiece {
  std::string name;
  std::string tag;
  Vec2 center{0.0f};
  Vec2 size{1.0f};
};

// A box in the plane: a side zone (a 2D trigger) or a bumper (a 2D collider).
struct OlderPitchBox {
  std::string name;
  Vec2 center{0.0f};
  Vec2 size{1.0f};
};

struct OlderBallData {
  std::string name;
  Vec2 spot{0.0f};
  float radius = 0.5f;
  float mass = 1.0f;
};

struct OlderBodiesTuning {
  std::vector<OlderGroundPiece> ground;
  OlderBallData ball;
  std::vector<OlderPitchBox> sideZones;  // with areaEffector
  std::vector<OlderPitchBox> bumpers;    // with shooterShoot and a child sprite "New Sprite"
  OlderFigureData kicker;
  float ziplamaFactor = 0.0f;
  std::string kickingLeg;
  OlderFigureData puncher;
  int sign = 1;
  float normalMotorSpeed = 0.0f;
  std::string headColliderTag;
};

// Throws std::runtime_error naming the file and the entry when the data is missing or malformed.
OlderBodiesTuning loadOlderBodiesTuning(const std::filesystem::path& dir);
// The same over the file's parsed root.
OlderBodiesTuning readOlderBodiesTuning(const datafile::Entry& root);

struct OlderBodies {
  GameObject* kicker = nullptr;   // with PlayerController
  GameObject* puncher = nullptr;  // with PlayerScript
  std::vector<GameObject*> ground;
  GameObject* ball = nullptr;  // the 2D ball "Top"
  std::vector<GameObject*> sideZones;
  std::vector<GameObject*> bumpers;
};

// The floor pieces: static boxes with their tags.
std::vector<GameObject*> buildOlderGround(Scene& scene, const OlderBodiesTuning& t);
// A kicker of that name at that spot (the body origin); a red name mirrors the rig in x.
GameObject& buildKicker(Scene& scene, const OlderBodiesTuning& t, const std::string& name,
                        Vec2 spot);
// A puncher of that name at that spot; a negative sign mirrors the rig in x.
GameObject& buildPuncher(Scene& scene, const OlderBodiesTuning& t, const std::string& name,
                         Vec2 spot);
// The ball, the side zones and the bumpers beside the floor.
GameObject& buildOlderBall(Scene& scene, const OlderBodiesTuning& t);
std::vector<GameObject*> buildSideZones(Scene& scene, const OlderBodiesTuning& t);
std::vector<GameObject*> buildBumpers(Scene& scene, const OlderBodiesTuning& t);
// The floor, the ball, the side zones, the bumpers and one body of each kind at the data's
// names and spots.
OlderBodies buildOlderBodies(Scene& scene, const OlderBodiesTuning& t);

}  // namespace tv

#pragma once
// What the contact callbacks of both physics worlds learn: the points of a contact and the other
// side of it. Each world names its own (ContactPoint and Collision, ContactPoint2D and
// Collision2D).
#include <vector>

namespace tv {

class GameObject;

template <class Vec>
struct ContactPointOf {
  Vec point{0.0f};
  Vec normal{0.0f};         // points from the other collider towards the receiver
  float separation = 0.0f;  // negative while the shapes overlap
};

// Valid only during the call.
template <class Collider, class Body, class Vec, class Point>
struct CollisionOf {
  GameObject* gameObject = nullptr;  // the other rigidbody's object, or the other collider's
  Collider* collider = nullptr;      // the other collider
  Body* rigidbody = nullptr;         // the other collider's body; null for a static one
  Vec relativeVelocity{0.0f};   // the other body's velocity minus the receiver's, before the step
  std::vector<Point> contacts;  // empty on exit
};

}  // namespace tv

#pragma once
// What the rigidbodies of both physics worlds have in common: mass, the kinematic switch, the
// collision group and the centre of mass, kept on the component and handed to the world's body
// while there is one, and the body's run-time state.
//
// Derived: the rigidbody class, with kTypeName, kMinMass and kMaxMass; Vec: its world's vector;
// State: its world's body state, whose `world` has applyMass (the mass changed),
// updateMass (the centre of mass changed), switchKinematic and refilter; Joint: the joint component
// that can hold on to the body. The members are defined in rigidbody_base_impl.h and instantiated
// by each world.
#include <string_view>

#include "platform/component.h"
#include "platform/world_member.h"

namespace tv {

template <class Derived, class Vec, class State, class Joint>
class RigidbodyBase : public ComponentT<Derived, WorldMember<Derived, State>> {
 public:
  float mass() const { return mass_; }
  // Clamped to the world's range; a non-finite mass is refused.
  void setMass(float mass);
  bool isKinematic() const { return kinematic_; }
  // Either way the body's motion is discarded: velocity and angular velocity become zero. A
  // kinematic body goes where code puts its object.
  void setKinematic(bool kinematic);

  // Bodies sharing a non-zero group never touch each other (the parts of one figure).
  int collisionGroup() const { return collisionGroup_; }
  void setCollisionGroup(int group);

  // In the object's frame (unscaled); by default the centroid of the solid colliders, weighted
  // by area in the plane and by volume in space.
  Vec centerOfMass() const;
  // The object stays where it is; nothing happens when the value is unchanged.
  void setCenterOfMass(Vec local);
  void resetCenterOfMass();

  // Joints that held on to this body hold on to the world from now on.
  void onDestroy() override;

 protected:
  RigidbodyBase() = default;
  RigidbodyBase(const RigidbodyBase&) = default;

  // The body state when code may move the body: in the world, not kinematic, and the value it
  // passes finite (a non-finite one is refused with a log line naming member).
  State* movable(bool finiteValue, std::string_view member);
  // Whether the value is finite; a non-finite one is refused with a log line naming member.
  bool accepts(bool finiteValue, std::string_view member);

  float mass_ = 1.0f;
  bool kinematic_ = false;
  int collisionGroup_ = 0;
  bool autoCenterOfMass_ = true;
  Vec centerOfMass_{0.0f};

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
};

}  // namespace tv

#pragma once
// The bookkeeping of joints, the same in both physics worlds: a joint component is kept from the
// moment it is enabled, built once its own body and the connected one are both in the world,
// rebuilt when what it was built for changes, and taken apart when either body leaves.
//
// World derives from JointRegistry<World, Joint, Bodies>, where Bodies is its BodyRegistry, and
// has:
//   buildJoint(Joint&): builds the library's joint for js.body and js.connected
//   destroyJoint(Joint&): takes the library's joint out
//   applyJoint(Joint&, bool settingsChanged): the joint's limits and frames before a step;
//                       settingsChanged: a joint setting (see physics_edits.h) may have changed
//   prepareBody(Body&, float dt), advance(float dt): the library's step,
//   finishBody(Body&), collectContacts(), contacts
// Joint derives from JointEntry and has built() (the library's joint exists) and matches() (the
// component still asks for the joint that was built); its owner keeps it in a RuntimeSlot
// `state_` (see WorldMember).
#include <cmath>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/body_registry.h"

namespace tv {

template <class Owner, class World, class Body, class BodyOwner>
struct JointEntry : WorldEntry<Owner, World> {
  Body* body = nullptr;           // the body on the joint's own object, while built
  Body* connected = nullptr;      // null: the world
  BodyOwner* builtFor = nullptr;  // the connected body the joint was built for
};

template <class World, class Joint, class Bodies>
class JointRegistry : public Bodies {
 public:
  using JointOwner = std::remove_pointer_t<decltype(std::declval<Joint&>().owner)>;
  using Bodies::enter;
  using Bodies::leave;

  std::vector<std::unique_ptr<Joint>> joints;

  // Joints built in the simulation.
  int jointCount() const {
    int n = 0;
    for (const auto& js : joints) n += js->built() ? 1 : 0;
    return n;
  }

  Joint* addJoint(JointOwner& j) {
    auto owned = std::make_unique<Joint>();
    owned->owner = &j;
    owned->world = &self();
    Joint* js = owned.get();
    joints.push_back(std::move(owned));
    j.state_.set(js);
    return js;
  }

  void removeJoint(Joint* js) {
    tearDownJoint(*js);
    js->owner->state_.set(nullptr);
    std::erase_if(joints, [&](const auto& u) { return u.get() == js; });
  }

  // See WorldMember: a joint leaves the same way whether disabled or destroyed.
  void enter(JointOwner& j) { addJoint(j); }
  void leave(Joint* js, bool /*disabled*/) { removeJoint(js); }

  void tearDownJoint(Joint& js) {
    self().destroyJoint(js);
    js.body = js.connected = nullptr;
    js.builtFor = nullptr;
  }

  template <class Body>
  void tearDownJointsOf(const Body* bs) {
    for (auto& js : joints)
      if (js->built() && (js->body == bs || js->connected == bs)) tearDownJoint(*js);
  }

  // The objects code moved, the changed colliders (see BodyRegistry), then the pending joints.
  void syncTransforms() {
    Bodies::syncTransforms();
    buildPendingJoints();
  }

  // Exactly one step of dt seconds: pending joints are built, joints and bodies read their
  // settings, the library steps and the poses are written back, parents first.
  void step(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    buildPendingJoints();
    // Limits set by plain fields are read at every step; those kept as joint settings only after
    // a joint edit.
    const uint64_t edits = jointEdits();
    const bool settingsChanged = edits != appliedJointEdits_;
    for (auto& js : joints)
      if (js->built()) self().applyJoint(*js, settingsChanged);
    appliedJointEdits_ = edits;
    for (auto& bs : this->bodies) self().prepareBody(*bs, dt);
    self().advance(dt);
    this->sortWriteOrder();
    for (auto* bs : this->writeOrder) self().finishBody(*bs);
  }

  // Compares the touching pairs with the last step's and calls the contact callbacks.
  void dispatchContacts() {
    if (self().contacts.delivering()) return;  // not from inside a callback
    self().collectContacts();
    self().contacts.dispatch();
  }

  void buildPendingJoints() {
    for (auto& js : joints) {
      const JointOwner& j = *js->owner;
      if (js->built() && !js->matches()) tearDownJoint(*js);
      if (js->built()) continue;
      auto* body = self().bodyOn(j.gameObject());
      if (!body) continue;
      decltype(body) connected = nullptr;
      if (j.connectedBody) {
        connected = j.connectedBody->state_.get();
        if (!connected || connected == body)
          continue;  // waits until the other body is in the world
      }
      js->body = body;
      js->connected = connected;
      js->builtFor = j.connectedBody;
      self().buildJoint(*js);
    }
  }

 private:
  World& self() { return static_cast<World&>(*this); }

  uint64_t appliedJointEdits_ = 0;  // the joint edits counted when the limits were last read
};

}  // namespace tv

/*
 * Keeps a tree of objects from creation to removal and steps their components through the frame.
 * Moving a transform marks cached world values stale down the tree, and a later read rebuilds
 * them. Waking a component runs awake and onEnable at once and queues it for start; runStarts
 * drains that queue, and the phase passes skip what has not started. Removal has two steps:
 * destroy records a request, and flushDestroyed runs the callbacks before it frees memory. The
 * name and tag indexes, phase lists and change counters are shared by these steps and must stay in
 * line with the tree.
 */
#include "platform/scene.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics_edits.h"

namespace tv {

namespace {

// What a checked lookup throws: the scene as the source, then what is missing.
std::runtime_error lookupError(const std::string& what) {
  return std::runtime_error("scene: " + what);
}
std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

// ---- Transform ---------------------------------------------------------------------------

Transform* Transform::find(std::string_view childName) const {
  for (Transform* c : children_)
    if (c->gameObject().name() == childName) return c;
  return nullptr;
}

Transform& Transform::require(std::string_view childName) const {
  if (Transform* c = find(childName)) return *c;
  throw lookupError("object " + inQuotes(owner_->name()) + " has no child " + inQuotes(childName));
}

// Walks the whole subtree even through transforms that are already dirty, unlike invalidateWorld:
// movedByCode_ is cleared on its own, so a dirty child may still lack that flag.
void Transform::markMoved() {
  movedByCode_ = true;
  worldDirty_ = true;
  if (watchedByPhysics_) notePhysicsEdit();
  for (Transform* c : children_) c->markMoved();
}

void Transform::invalidateWorld() {
  if (worldDirty_) return;
  worldDirty_ = true;
  for (Transform* c : children_) c->invalidateWorld();
}

// Refreshing the parent before clearing the own flag means a clean transform has clean ancestors,
// which is what lets invalidateWorld stop at a dirty one.
void Transform::refreshWorld() const {
  if (!worldDirty_) return;
  // Translation * rotation * scale, written by columns rather than multiplied out.
  Mat4 local = glm::mat4_cast(localRotation_);
  // Scaling the columns equals multiplying by a scale matrix on the right: after a quarter turn
  // about z, an x scale of 2 turns the first column (0, 1, 0) into (0, 2, 0).
  local[0] *= localScale_.x;
  local[1] *= localScale_.y;
  local[2] *= localScale_.z;
  local[3] = Vec4(localPosition_, 1.0f);
  if (parent_) {
    parent_->refreshWorld();
    world_ = parent_->world_ * local;
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    // A component-wise product, which leaves out the shear that an uneven parent scale gives a
    // rotated child; the matrix above does contain it.
    worldScale_ = parent_->worldScale_ * localScale_;
    worldRigid_ = parent_->worldRigid_ && localScale_ == Vec3(1.0f);
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
    worldRigid_ = localScale_ == Vec3(1.0f);
  }
  worldDirty_ = false;
}

void Transform::setLocalPosition(Vec3 p) {
  localPosition_ = p;
  markMoved();
}
void Transform::setLocalRotation(Quat q) {
  // Unit length matters beyond this object: inverseTransformPoint uses the conjugate as the
  // inverse, which holds for unit quaternions.
  localRotation_ = glm::normalize(q);
  markMoved();
}
void Transform::setLocalScale(Vec3 s) {
  localScale_ = s;
  markMoved();
}

Mat4 Transform::localToWorld() const {
  refreshWorld();
  return world_;
}

Vec3 Transform::position() const {
  // For a root, local and world position are the same, so the cache is neither read nor refreshed.
  if (!parent_) return localPosition_;
  refreshWorld();
  return Vec3(world_[3]);
}

Quat Transform::rotation() const {
  refreshWorld();
  return worldRotation_;
}

Vec3 Transform::lossyScale() const {
  refreshWorld();
  return worldScale_;
}

Vec3 Transform::transformPoint(Vec3 local) const {
  refreshWorld();
  return Vec3(world_ * Vec4(local, 1.0f));
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  refreshWorld();
  // With no scale in the chain, undoing the translation and then the rotation is enough and saves
  // a matrix inverse. An unrotated object at (5, 0, 0) maps world (7, 0, 0) to (2, 0, 0).
  if (worldRigid_) return glm::conjugate(worldRotation_) * (world - Vec3(world_[3]));
  return Vec3(glm::inverse(world_) * Vec4(world, 1.0f));
}

void Transform::setPosition(Vec3 world) {
  // Under an unrotated parent at (10, 0, 0) with scale 2, world (14, 0, 0) is stored as local (2,
  // 0, 0).
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(world) : world);
}

void Transform::setRotation(Quat world) {
  setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

void Transform::setWorldPoseFromPhysics(Vec3 position, Quat rotation) {
  // The fields are written directly because the setters go through markMoved, which would report
  // physics' own result back to it as a move by code.
  if (parent_) {
    localPosition_ = parent_->inverseTransformPoint(position);
    localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * rotation);
  } else {
    localPosition_ = position;
    localRotation_ = glm::normalize(rotation);
  }
  invalidateWorld();
  // Children keep their local pose: plain children follow, children with bodies of their own
  // get written back by physics right after their parent.
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // The world pose has to be read while the old parent is still linked; after the switch these
  // calls would answer for the new one.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  // Counted after the early returns, so a call that changes nothing leaves readers' kept counts
  // valid.
  ++owner_->scene_->structureChanges_;
  invalidateWorld();
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    setPosition(wp);
    setRotation(wr);
    // Divides out the new parent's scale: world scale 4 under a parent of 2 gives local 2. On an
    // axis where the parent's scale is 0 the world value is used as it is, which avoids dividing
    // by zero.
    const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
    setLocalScale(Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z));
  }
  // Needed when the local pose is kept: no setter has run then, yet the object has moved in the
  // world.
  markMoved();
  // The new parent may differ in active state, so this can wake or disable the whole subtree.
  owner_->refreshActiveInHierarchy();
}

// ---- GameObject --------------------------------------------------------------------------

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), id_(scene.nextId_++), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

Engine& GameObject::engine() const { return scene_->engine(); }

GameObject* GameObject::parent() const {
  return transform_.parent() ? &transform_.parent()->gameObject() : nullptr;
}

void GameObject::setParent(GameObject* parent, bool worldPositionStays) {
  transform_.setParent(parent ? &parent->transform_ : nullptr, worldPositionStays);
}

void GameObject::setName(std::string name) {
  std::string old = name_;
  // The entry must leave the list of the old name before name_ changes. Adding it again appends,
  // so a renamed object comes after those that already had the name.
  scene_->indexName(*this, old, false);
  name_ = std::move(name);
  scene_->indexName(*this, name_, true);
}

void GameObject::setTag(std::string tag) {
  std::string old = tag_;
  scene_->indexTag(*this, old, false);
  tag_ = std::move(tag);
  scene_->indexTag(*this, tag_, true);
}

void GameObject::attach(std::unique_ptr<Component> c) {
  c->owner_ = this;
  Component& ref = *c;
  // The component is in the list before componentAttached may call awake, so awake can already
  // find it through its object. The reference stays good because the vector moves the pointer, not
  // the component.
  components_.push_back(std::move(c));
  scene_->componentAttached(ref);
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  refreshActiveInHierarchy();
}

// The effective state is the own flag and the parent's effective state. If it comes out unchanged,
// the children's cannot change either and the walk ends: setting a child active under an inactive
// parent merely records the flag.
void GameObject::refreshActiveInHierarchy() {
  const GameObject* p = parent();
  const bool now = activeSelf_ && (!p || p->activeInHierarchy_);
  if (now == activeInHierarchy_) {
    return;
  }
  // Stored before the callbacks, and before the children, which read this value as their parent's
  // state.
  activeInHierarchy_ = now;
  scene_->activeChanged(*this, now);
  for (Transform* c : transform_.children()) c->gameObject().refreshActiveInHierarchy();
}

void GameObject::throwMissingComponent(const std::type_info& type) const {
  throw lookupError("object " + inQuotes(name_) + " has no " + plainTypeName(type));
}

bool GameObject::invoke(std::string_view operation) {
  for (auto& c : components_)
    if (c->invoke(operation)) return true;
  return false;
}

// ---- KeptObject --------------------------------------------------------------------------

GameObject* KeptObject::get(const Scene& scene) {
  // A failed lookup is not repeated until a name is given: after a miss at count 12, null is
  // returned without a search until the count reaches 13. Zero in missedAt_ means no miss is
  // remembered.
  if (!object_ && missedAt_ != 0 && missedAt_ == scene.namesGiven()) return nullptr;
  // The weak pointer is asked instead of the object, whose memory may already be freed.
  if (!object_ || alive_.expired()) {
    object_ = scene.findIncludingInactive(name_);
    missedAt_ = object_ ? 0 : scene.namesGiven();
    alive_ = object_ ? object_->liveness() : std::weak_ptr<const void>();
  }
  if (!object_ || object_->activeInHierarchy()) return object_;
  return scene.find(name_);  // another of that name may be active
}

// ---- Scene -------------------------------------------------------------------------------

Scene::Scene(Engine& engine) : engine_(&engine) {
  // Atomic, so scenes made on different threads still get different numbers; the first gets 1.
  static std::atomic<uint64_t> scenes{0};
  serial_ = ++scenes;
}

Scene::~Scene() {
  // Torn down in the reverse order of building, children before parents and the last component
  // of an object first, so no component outlives what it points at.
  tearingDown_ = true;
  // Callbacks run in a first pass and memory is freed in a second, so onDisable and onDestroy can
  // still reach other objects of the scene.
  std::vector<const Component*> gone;
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
    auto& components = (*it)->components_;
    for (auto c = components.rbegin(); c != components.rend(); ++c) {
      Component& component = **c;
      if (component.destroyed_) continue;
      // onDisable goes to components whose onEnable has run without a matching onDisable, the same
      // pairing disableComponent keeps.
      if (component.enabledCalled_) {
        component.enabledCalled_ = false;
        component.onDisable();
      }
      component.destroyed_ = true;
      gone.push_back(&component);
      component.onDestroy();
    }
  }
  // Every routine of the scene ends in one pass over the scheduler, before any owner is freed.
  engine_->routines().stopAll(gone);
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
    (*it)->found_.clear();
    (*it)->components_.clear();
  }
}

GameObject& Scene::create(std::string name, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& ref = *obj;
  objects_.push_back(std::move(obj));
  ++structureChanges_;
  indexName(ref, ref.name_, true);
  indexTag(ref, ref.tag_, true);
  // The local pose is kept, so a new child starts at its parent's origin. This also makes it
  // inactive under an inactive parent, before it has components to notify.
  if (parent) ref.transform_.setParent(&parent->transform_, false);
  return ref;
}

void Scene::indexName(GameObject& o, const std::string& key, bool add) {
  auto& list = byName_[key];
  if (add) {
    list.push_back(&o);
    ++namesGiven_;
  } else {
    // The list stays in the map even when empty, so lookups must cope with a known key that has no
    // objects.
    std::erase(list, &o);
  }
}

void Scene::indexTag(GameObject& o, const std::string& key, bool add) {
  auto& list = byTag_[key];
  if (add)
    list.push_back(&o);
  else
    std::erase(list, &o);
}

GameObject* Scene::find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  if (it == byName_.end()) return nullptr;
  for (GameObject* o : it->second)
    if (o->activeInHierarchy_ && !o->destroyed_) return o;
  return nullptr;
}

GameObject* Scene::findIncludingInactive(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  if (it == byName_.end()) return nullptr;
  for (GameObject* o : it->second)
    if (!o->destroyed_) return o;
  return nullptr;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
  auto it = byTag_.find(std::string(tag));
  if (it == byTag_.end()) return nullptr;
  for (GameObject* o : it->second)
    if (o->activeInHierarchy_ && !o->destroyed_) return o;
  return nullptr;
}

std::vector<GameObject*> Scene::findGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  auto it = byTag_.find(std::string(tag));
  if (it == byTag_.end()) return out;
  for (GameObject* o : it->second)
    if (o->activeInHierarchy_ && !o->destroyed_) out.push_back(o);
  return out;
}

GameObject& Scene::require(std::string_view name) const {
  if (GameObject* o = find(name)) return *o;
  // The second search serves the message alone: it tells an object that is switched off from one
  // that does not exist.
  if (findIncludingInactive(name)) throw lookupError("object " + inQuotes(name) + " is inactive");
  throw lookupError("no object named " + inQuotes(name));
}

GameObject& Scene::requireIncludingInactive(std::string_view name) const {
  if (GameObject* o = findIncludingInactive(name)) return *o;
  throw lookupError("no object named " + inQuotes(name));
}

GameObject& Scene::requireWithTag(std::string_view tag) const {
  if (GameObject* o = findWithTag(tag)) return *o;
  throw lookupError("no active object tagged " + inQuotes(tag));
}

std::vector<GameObject*> Scene::roots() const {
  std::vector<GameObject*> out;
  // destroyNow unlinks an object from its parent, so one waiting to be freed would look like a
  // root without the destroyed_ test.
  for (auto& o : objects_)
    if (!o->parent() && !o->destroyed_) out.push_back(o.get());
  return out;
}

void Scene::registerPhases(Component& c) {
  const unsigned phases = c.phases();
  c.phases_ = phases;
  // Bits are added and not taken away, so anyTakesPart may say yes for a component that has gone,
  // but not no for one that is present.
  c.owner_->phases_ |= phases;
  if (phases & kFixedUpdatePhase) fixedUpdateList_.push_back(&c);
  if (phases & kUpdatePhase) updateList_.push_back(&c);
  if (phases & kLateUpdatePhase) lateUpdateList_.push_back(&c);
}

void Scene::componentAttached(Component& c) {
  ++structureChanges_;
  registerPhases(c);
  // On an inactive object the component stays unawoken until activeChanged or
  // componentEnabledChanged finds it on an active one.
  if (c.owner_->activeInHierarchy_) {
    c.awoken_ = true;
    c.awake();
    // enabled_ is read after awake, which may have changed it. If awake already led to onEnable,
    // enableComponent returns at once.
    if (c.enabled_ && !c.destroyed_) enableComponent(c);
  }
}

void Scene::enableComponent(Component& c) {
  if (c.enabledCalled_ || c.destroyed_) return;
  c.enabledCalled_ = true;
  c.onEnable();
  // Switching off and on before the first frame can queue a component twice; runStarts skips the
  // second entry because started_ is set by then.
  if (!c.started_) pendingStart_.push_back(&c);
}

void Scene::disableComponent(Component& c) {
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  c.onDisable();
}

void Scene::activeChanged(GameObject& object, bool nowActive) {
  ++structureChanges_;
  // Iterate by index: a callback may add components.
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (c.destroyed_) continue;
    if (nowActive) {
      if (!c.awoken_) {
        c.awoken_ = true;
        c.awake();
      }
      if (c.enabled_) enableComponent(c);
    } else {
      // A deactivated object's routines end, as they would in any component engine.
      engine_->routines().stopAll(&c);
      // Routines are stopped above even for a component that is itself disabled, while onDisable
      // follows only if onEnable had run.
      disableComponent(c);
    }
  }
}

void Scene::componentEnabledChanged(Component& c) {
  ++structureChanges_;
  if (!c.owner_->activeInHierarchy_ || c.destroyed_) return;
  if (c.enabled_) {
    if (!c.awoken_) {
      c.awoken_ = true;
      c.awake();
    }
    enableComponent(c);
  } else {
    // Unlike deactivating the object, disabling one component leaves its routines running.
    disableComponent(c);
  }
}

void Scene::runStarts() {
  // Starts may add components whose starts also run before their first frame.
  while (!pendingStart_.empty()) {
    std::vector<Component*> batch;
    // Swapping empties the queue first, so a start that enables further components appends to a
    // fresh vector and not to the one being walked.
    batch.swap(pendingStart_);
    for (Component* c : batch) {
      // One disabled again before its first frame starts when it is next enabled.
      if (c->started_ || c->destroyed_ || !c->isActiveAndEnabled()) continue;
      // Set before the call, so a component that toggles itself inside start is not queued for a
      // second one.
      c->started_ = true;
      c->start();
    }
  }
}

template <class Call>
void Scene::runPhase(const std::vector<Component*>& list, Call call) {
  const size_t n = list.size();  // components added during the pass join next frame
  // Walks by index because a callback may attach components and make the vector reallocate.
  // Entries leave these lists in flushDestroyed, not during a pass.
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (c->started_ && !c->destroyed_ && c->enabledCalled_) call(*c);
  }
}

void Scene::fixedUpdate() {
  runPhase(fixedUpdateList_, [](Component& c) { c.fixedUpdate(); });
}

void Scene::update() {
  runPhase(updateList_, [](Component& c) { c.update(); });
}

void Scene::lateUpdate() {
  runPhase(lateUpdateList_, [](Component& c) { c.lateUpdate(); });
}

void Scene::destroy(GameObject& object, double delaySeconds) {
  // A request made at game time 10 with delay 2 is due at 12: a flush at 11.9 keeps it, one at 12
  // carries it out.
  pendingDestroy_.push_back({&object, engine_->clock().time() + delaySeconds});
}

void Scene::flushDestroyed(double gameTime) {
  std::vector<GameObject*> now;
  // Due requests are moved out first, so a callback that calls destroy can append to
  // pendingDestroy_ without disturbing this walk.
  std::erase_if(pendingDestroy_, [&](const PendingDestroy& p) {
    if (p.at > gameTime) return false;
    now.push_back(p.object);
    return true;
  });
  for (GameObject* o : now) {
    auto alive =
        std::find_if(objects_.begin(), objects_.end(), [&](const auto& u) { return u.get() == o; });
    // The same object may be requested twice, or have gone with its parent earlier in this loop;
    // its callbacks must run once.
    if (alive != objects_.end() && !o->destroyed_) destroyNow(*o);
  }
  if (!now.empty()) {
    // Free the objects themselves once every callback has run.
    std::erase_if(pendingDestroy_, [](const PendingDestroy& p) { return p.object->destroyed_; });
    // The lists are purged before objects_, because these tests read destroyed_ through pointers
    // that dangle once the objects are freed.
    for (auto* list : {&fixedUpdateList_, &updateList_, &lateUpdateList_})
      std::erase_if(*list, [](Component* c) { return c->destroyed_; });
    std::erase_if(pendingStart_, [](Component* c) { return c->destroyed_; });
    std::erase_if(objects_, [](const auto& u) { return u->destroyed_; });
  }
}

void Scene::destroyNow(GameObject& object) {
  ++structureChanges_;
  // Children first, as their components may refer to the parent.
  std::vector<Transform*> children = object.transform_.children();
  // The loop runs over a copy, since each call erases its child from this object's own list.
  for (Transform* c : children) destroyNow(c->gameObject());
  for (auto& c : object.components_) {
    if (c->destroyed_) continue;
    disableComponent(*c);
    engine_->routines().stopAll(c.get());
    // Marked before onDestroy, so nothing done in that callback can enable the component again.
    c->destroyed_ = true;
    c->onDestroy();
  }
  object.destroyed_ = true;
  // Expires the weak references now, though the memory stays until the end of flushDestroyed.
  object.alive_.reset();
  indexName(object, object.name_, false);
  indexTag(object, object.tag_, false);
  if (object.transform_.parent_)
    std::erase(object.transform_.parent_->children_, &object.transform_);
  object.transform_.parent_ = nullptr;
  // The kept world pose still includes the former parent, so it must be worked out anew.
  object.transform_.invalidateWorld();
}

// Builds the copy without running awake, onEnable or start: the parent is linked by hand because
// setParent would refresh the active state. The caller has to call refreshActiveInHierarchy on the
// top object.
GameObject& Scene::cloneTree(const GameObject& original, GameObject* parent) {
  GameObject& copy = create(original.name_, nullptr);
  copy.setTag(original.tag_);
  copy.activeSelf_ = original.activeSelf_;
  copy.activeInHierarchy_ = false;  // woken below, once the whole tree exists
  copy.transform_.localPosition_ = original.transform_.localPosition_;
  copy.transform_.localRotation_ = original.transform_.localRotation_;
  copy.transform_.localScale_ = original.transform_.localScale_;
  if (parent) {
    copy.transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&copy.transform_);
  }
  for (auto& c : original.components_) {
    if (c->destroyed_) continue;
    auto cc = c->clone();
    cc->owner_ = &copy;
    // The clone begins a life of its own; a flag carried over from the original would suppress its
    // awake, onEnable or start.
    cc->awoken_ = cc->started_ = cc->enabledCalled_ = cc->destroyed_ = false;
    registerPhases(*cc);
    copy.components_.push_back(std::move(cc));
  }
  for (Transform* child : original.transform_.children()) cloneTree(child->gameObject(), &copy);
  return copy;
}

GameObject& Scene::instantiate(const GameObject& original, Vec3 position, Quat rotation,
                               GameObject* parent) {
  GameObject& copy = cloneTree(original, nullptr);
  if (parent) copy.transform_.setParent(&parent->transform_, false);
  // Position and rotation are world values, so they are set after the parent is linked: under an
  // unrotated, unscaled parent at (10, 0, 0), position (12, 0, 0) becomes local (2, 0, 0). The
  // scale stays the template's local one.
  copy.transform_.setPosition(position);
  copy.transform_.setRotation(rotation);
  // Wake the copy as a freshly created tree: awake and enable now, start before its first frame.
  copy.refreshActiveInHierarchy();
  return copy;
}

}  // namespace tv

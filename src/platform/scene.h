#pragma once
// The scene graph: objects with name, tag, active flag, parent and children, a transform and
// components. Finding by name or tag is an index lookup. `find*` returns null where absence is
// normal; `require*` is for what the scene must have and throws std::runtime_error naming it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace tv {

class GameObject;
class Engine;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }
  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  Transform* find(std::string_view childName) const;  // direct child by name
  Transform& require(std::string_view childName) const;

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
  void setLocalPosition(Vec3 p);
  void setLocalRotation(Quat q);
  void setLocalScale(Vec3 s);
  void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(quatFromEuler(degrees)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  Vec3 lossyScale() const;
  void setPosition(Vec3 world);
  void setRotation(Quat world);
  void setEulerAngles(Vec3 degrees) { setRotation(quatFromEuler(degrees)); }

  // World matrix, rotation and scale are kept from the last call and worked out again only after
  // this object or an ancestor moved.
  Mat4 localToWorld() const;
  Vec3 transformPoint(Vec3 local) const;
  // A rigid chain (every scale up to the root exactly 1) is undone with the rotation's conjugate.
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }

  // Keeps the world pose unless worldPositionStays is false.
  void setParent(Transform* parent, bool worldPositionStays = true);

  // Set when code moved this object or an ancestor since physics last read it.
  bool movedByCode() const { return movedByCode_; }
  void clearMovedByCode() { movedByCode_ = false; }
  // A body or collider sits on this object: from now on a move by code counts as a physics edit.
  void watchForPhysics() { watchedByPhysics_ = true; }
  // Physics writes a body's pose back without flagging it or its children as moved; bodies are
  // written parents first so a jointed child's local pose is taken against its parent's new one.
  void setWorldPoseFromPhysics(Vec3 position, Quat rotation);

 private:
  friend class GameObject;
  friend class Scene;
  void markMoved();
  // This object's and its descendants' kept world pose are out of date. A dirty object's
  // descendants are all dirty, so the walk stops at one.
  void invalidateWorld();
  void refreshWorld() const;
  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_ = identityQuat();
  Vec3 localScale_{1.0f};
  bool movedByCode_ = true;
  bool watchedByPhysics_ = false;
  mutable bool worldDirty_ = true;
  mutable bool worldRigid_ = true;
  mutable Mat4 world_{1.0f};
  mutable Quat worldRotation_ = identityQuat();
  mutable Vec3 worldScale_{1.0f};
};

class GameObject {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  Scene& scene() const { return *scene_; }
  Engine& engine() const;
  uint64_t id() const { return id_; }

  const std::string& name() const { return name_; }
  void setName(std::string name);
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  GameObject* parent() const;
  void setParent(GameObject* parent, bool worldPositionStays = true);

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  // Components only ever join a live object at the end of its list, so the first of a type stays
  // the first: once found it is kept, and asked again it costs no walk through the casts.
  template <class T>
  T* getComponent() const {
    const std::type_info* type = &typeid(T);
    for (const FoundComponent& f : found_)
      if (f.type == type) return static_cast<T*>(f.component);
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) {
        found_.push_back({type, t});
        return t;
      }
    return nullptr;
  }
  // The component the scene must have put here; throws naming the object and the type.
  template <class T>
  T& require() const {
    if (T* t = getComponent<T>()) return *t;
    throwMissingComponent(typeid(T));
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Whether a component here may take part in one of these phases or calls (see Component);
  // false lets a caller skip the object without visiting its components.
  bool anyTakesPart(unsigned phases) const { return (phases_ & phases) != 0; }

  // Calls a named operation on the first component that has it (button bindings).
  bool invoke(std::string_view operation);

  bool destroyed() const { return destroyed_; }
  // Expires when the object is destroyed: what holds an object weakly checks this in O(1).
  std::weak_ptr<const void> liveness() const { return alive_; }

 private:
  friend class Scene;
  friend class Transform;
  void attach(std::unique_ptr<Component> c);
  void refreshActiveInHierarchy();
  [[noreturn]] void throwMissingComponent(const std::type_info& type) const;
  Scene* scene_;
  uint64_t id_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  struct FoundComponent {
    const std::type_info* type;
    void* component;  // the T* getComponent<T> found
  };
  mutable std::vector<FoundComponent> found_;
  unsigned phases_ = 0;  // every phase and call a component here has ever taken part in
};

class Scene {
 public:
  explicit Scene(Engine& engine);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return *engine_; }

  // Canvas units the window shows above the canvas's top edge (a window taller than 16:9); the
  // window sets it before drawing and routing touches. Widgets pinned to the top move up by it.
  float uiTopSlack = 0.0f;
  // This scene's number in the build's list of scenes.
  int buildIndex = 0;

  GameObject& create(std::string name, GameObject* parent = nullptr);
  // First active object of that name or tag, in creation order; null when none.
  GameObject* find(std::string_view name) const;
  GameObject* findIncludingInactive(std::string_view name) const;
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;
  // The same lookups for objects the scene always builds: a missing one throws
  // std::runtime_error with its name, e.g. `scene: no object named "MainObj"`.
  GameObject& require(std::string_view name) const;
  GameObject& requireIncludingInactive(std::string_view name) const;
  GameObject& requireWithTag(std::string_view tag) const;

  // A copy of a template object with its children and components.
  GameObject& instantiate(const GameObject& original, Vec3 position, Quat rotation,
                          GameObject* parent = nullptr);
  // Removed at the end of the frame (or after a delay in game seconds).
  void destroy(GameObject& object, double delaySeconds = 0.0);

  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  std::vector<GameObject*> roots() const;

  // Engine frame steps. Each visits, in attach order, the started and enabled components whose
  // class overrides that call; components attached during a pass join it next frame.
  void runStarts();
  void fixedUpdate();
  void update();
  void lateUpdate();
  void flushDestroyed(double gameTime);

  // True from the start of the scene's teardown: every object goes, so a component leaving need
  // not tell the others that stay.
  bool tearingDown() const { return tearingDown_; }

  // A count that only grows: objects made or gone, given another parent, activated or
  // deactivated, components attached, enabled or disabled. A reader that kept the count knows the
  // tree and what takes part in it are as it saw them while it is unchanged.
  uint64_t structureChanges() const { return structureChanges_; }
  // A number no other scene of this process has had.
  uint64_t serial() const { return serial_; }

  // A count that only grows: names given (an object made or renamed). A reader that kept the
  // count knows no name was given while it is unchanged.
  uint64_t namesGiven() const { return namesGiven_; }

  // Lifecycle plumbing for components and objects.
  void componentAttached(Component& c);
  void activeChanged(GameObject& object, bool nowActive);
  void componentEnabledChanged(Component& c);

 private:
  friend class GameObject;
  friend class Transform;
  void indexName(GameObject& o, const std::string& oldName, bool add);
  void indexTag(GameObject& o, const std::string& oldTag, bool add);
  void destroyNow(GameObject& object);
  GameObject& cloneTree(const GameObject& original, GameObject* parent);
  void enableComponent(Component& c);
  void disableComponent(Component& c);
  void registerPhases(Component& c);
  template <class Call>
  void runPhase(const std::vector<Component*>& list, Call call);

  Engine* engine_;
  uint64_t nextId_ = 1;
  uint64_t namesGiven_ = 0;
  bool tearingDown_ = false;
  uint64_t structureChanges_ = 0;
  uint64_t serial_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::unordered_map<std::string, std::vector<GameObject*>> byName_;
  std::unordered_map<std::string, std::vector<GameObject*>> byTag_;
  std::vector<Component*> pendingStart_;
  // The components of each phase, in attach order.
  std::vector<Component*> fixedUpdateList_, updateList_, lateUpdateList_;
  struct PendingDestroy {
    GameObject* object;
    double at;
  };
  std::vector<PendingDestroy> pendingDestroy_;
};

// An object a component looks at every frame, found by name once and kept: the lookup runs again
// only while there is none or after the kept one was destroyed. Gives what Scene::find gives: while
// the kept one is inactive, another active one of that name or none.
class KeptObject {
 public:
  explicit KeptObject(std::string name) : name_(std::move(name)) {}
  GameObject* get(const Scene& scene);

 private:
  std::string name_;
  GameObject* object_ = nullptr;
  uint64_t missedAt_ = 0;  // the scene's names count when the lookup last found none
  std::weak_ptr<const void> alive_;
};

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = getComponent<T>()) return t;
  for (Transform* c : transform_.children()) {
    if (auto* t = c->gameObject().getComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (T* t : getComponents<T>()) out.push_back(t);
  for (Transform* c : transform_.children()) {
    for (T* t : c->gameObject().getComponentsInChildren<T>(includeInactive)) out.push_back(t);
  }
  return out;
}

inline Transform& Component::transform() const { return owner_->transform(); }
inline Scene& Component::scene() const { return owner_->scene(); }

}  // namespace tv

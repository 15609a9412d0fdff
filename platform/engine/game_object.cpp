/*
 * Carries out activation, component ownership, lookups and prefab building for scene objects,
 * handing creation, lifecycle callbacks and destruction to the current Engine. An activation
 * change starts in SetActive and walks down the transform tree, telling the engine at each object
 * whose effective state flips. Instantiating wraps the builder in a construction set, so a tree is
 * complete and placed before it is woken.
 */
#include "platform/engine/game_object.h"

#include "platform/engine/engine.h"
#include "platform/engine/prefab.h"
#include "platform/log/log.h"

namespace kestrova {

GameObject::GameObject(std::string n) : name(std::move(n)) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) { return Engine::Current().NewObject(std::move(name)); }

void GameObject::Attach(std::unique_ptr<Component> component, unsigned char phases) {
  Component* raw = component.get();
  raw->gameObject_ = this;
  if (destroyed_) {
    // The object is on its way out; the component is dropped with it.
    Log::Warning("component added to destroyed object \"" + name + "\" is discarded");
    // Marked so that GetComponent passes over it. The object still takes ownership, because
    // AddComponent returns the raw pointer to its caller.
    raw->destroyed_ = true;
    components_.push_back(std::move(component));
    return;
  }
  components_.push_back(std::move(component));
  Engine::Current().OnAttached(raw, phases);
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value || destroyed_) return;
  activeSelf_ = value;
  Transform* parent = transform_.parent();
  // Under an inactive parent only activeSelf_ changes: false && true is still false, so no
  // callback runs until the parent is activated.
  UpdateActiveInHierarchy(parent ? parent->gameObject().activeInHierarchy_ : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_ || destroyed_) return;
  activeInHierarchy_ = now;
  // The engine's callbacks may destroy this object, so a Ref watches it before its members are
  // read again.
  Ref<GameObject> self(this);
  if (now)
    Engine::Current().OnActivated(*this);
  else
    Engine::Current().OnDeactivated(*this);
  if (!self || activeInHierarchy_ != now) return;  // a callback changed it again
  // Callbacks can also destroy or move children, so the walk uses a copy of the list and skips a
  // child that has died or has another parent by now.
  std::vector<Ref<GameObject>> kids;
  for (Transform* c : transform_.children()) kids.emplace_back(&c->gameObject());
  for (auto& k : kids)
    if (k && k->transform_.parent() == &transform_) k->UpdateActiveInHierarchy(activeInHierarchy_);
}

std::vector<GameObject*> GameObject::AllObjects() {
  std::vector<GameObject*> out;
  // Objects still under construction, or in a scene not yet loaded, stay hidden from the lookups.
  for (GameObject* go : Engine::Current().LiveObjects())
    if (go->scene_ && go->scene_->isLoaded() && !go->constructing_) out.push_back(go);
  return out;
}

GameObject* GameObject::Find(std::string_view n) {
  for (GameObject* go : AllObjects())
    if (go->activeInHierarchy_ && go->name == n) return go;
  return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view t) {
  for (GameObject* go : AllObjects())
    if (go->activeInHierarchy_ && go->tag == t) return go;
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view t) {
  std::vector<GameObject*> out;
  for (GameObject* go : AllObjects())
    if (go->activeInHierarchy_ && go->tag == t) out.push_back(go);
  return out;
}

void Destroy(GameObject* object, float delaySeconds) {
  if (object) Engine::Current().QueueDestroy(object, delaySeconds);
}
void Destroy(Component* component) {
  if (component) Engine::Current().QueueDestroy(component);
}
void DestroyImmediate(GameObject* object) {
  if (object) Engine::Current().DestroyNow(object);
}
void DestroyImmediate(Component* component) {
  if (component) Engine::Current().DestroyNow(component);
}

void DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  Transform& root = object->transform().root();
  if (&root != &object->transform()) Log::Warning("DontDestroyOnLoad only works for root objects; its root is kept");
  Engine::Current().scenes().MoveToPersistent(&root.gameObject());
}

namespace {
GameObject* Build(const Prefab& prefab, Transform* parent, const Vector3* position, const Quaternion* rotation) {
  Engine& engine = Engine::Current();
  Engine::ConstructionSet set;
  engine.BeginConstruction(set);
  GameObject* root = GameObject::Create(prefab.name());
  prefab.BuildInto(*root);
  if (parent) root->transform().SetParent(parent, false);
  // Comes after the builder, so it overrides a pose the builder gave the root, and before the set
  // closes, so Awake sees it. A caller that passes a position must pass a rotation too.
  if (position) root->transform().SetPositionAndRotation(*position, *rotation);
  engine.EndConstruction();
  // Waking may have run code that destroyed the root.
  return root->IsAlive() ? root : nullptr;
}
}  // namespace

GameObject* Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation, Transform* parent) {
  return Build(prefab, parent, &position, &rotation);
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent) { return Build(prefab, parent, nullptr, nullptr); }

}  // namespace kestrova

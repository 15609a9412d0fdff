// Reading Bullet's contact manifolds after a step and telling the objects: trigger enter and
// stay for every overlapping pair in manifold order, then exits for pairs that ended; then
// collision enter for pairs that began touching. Handlers may deactivate or destroy objects:
// every call checks that both colliders are still there.
#include <unordered_set>

#include "platform/physics/bullet_world.h"

namespace kestrova {

using namespace physics_detail;

namespace {

// Bullet also keeps contact points that are still slightly apart. A solid pair counts as touching
// up to this separation, so 0.005 counts and 0.02 does not.
constexpr float kTouchingDistance = 0.01f;

struct KeyHash {
  std::size_t operator()(const PairKey& k) const {
    // Only one half is multiplied, so that (1, 2) and (2, 1) hash differently.
    return std::hash<std::uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b);
  }
};
using KeySet = std::unordered_set<PairKey, KeyHash>;

BodyRecord* RecordOf(const btCollisionObject* o) { return o ? static_cast<BodyRecord*>(o->getUserPointer()) : nullptr; }

enum class TriggerPhase { Enter, Stay, Exit };

bool Present(const Ref<Collider>& c) { return c && c->gameObject().activeInHierarchy(); }

// Calls the handler on the components of the collider's object and of its body's object.
// Enter, stay and collision calls need both objects present; an exit only needs the other
// collider to exist, so that a deactivated object still ends its overlaps.
template <class Call>
void SendTo(const Ref<Collider>& self, const Ref<Collider>& other, bool otherMayBeInactive, Call call) {
  // Evaluated again before every call, because the previous handler may have destroyed or
  // deactivated either collider.
  auto ready = [&] { return Present(self) && (otherMayBeInactive ? bool(other) : Present(other)); };
  if (!ready()) return;
  std::vector<GameObject*> targets{&self->gameObject()};
  // The body's object is added only when it differs from the collider's own; otherwise its
  // components would be called twice.
  if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != targets[0])
    targets.push_back(&rb->gameObject());
  std::vector<Ref<GameObject>> objects(targets.begin(), targets.end());
  for (const Ref<GameObject>& go : objects) {
    if (!go) continue;
    // Copied as references because a handler may add or remove components while the loop runs;
    // those destroyed meanwhile test false and are skipped.
    std::vector<Ref<Component>> components;
    for (const auto& c : go->components()) components.emplace_back(c.get());
    for (const Ref<Component>& c : components) {
      if (!ready()) return;
      if (c && c->isActiveAndEnabled()) call(*c, *other);
    }
  }
}

void SendTrigger(const Ref<Collider>& self, const Ref<Collider>& other, TriggerPhase phase) {
  SendTo(self, other, phase == TriggerPhase::Exit, [phase](Component& c, Collider& o) {
    switch (phase) {
      case TriggerPhase::Enter: c.OnTriggerEnter(o); break;
      case TriggerPhase::Stay: c.OnTriggerStay(o); break;
      case TriggerPhase::Exit: c.OnTriggerExit(o); break;
    }
  });
}

// Velocity of the body's material at p, from the velocities saved before the step, since the
// solver has already changed the current ones. It is v + w x r: spinning at (0, 2, 0), a point 1
// along z from the centre of mass adds (2, 0, 0). Records without a rigid body count as at rest.
Vector3 PointVelocity(const BodyRecord& r, Vector3 p) {
  if (!r.body()) return {};
  const Vector3 com = FromBt(r.body()->getCenterOfMassPosition());
  return r.preVelocity + Vector3::Cross(r.preAngularVelocity, p - com);
}

}  // namespace

// Builds this step's trigger and contact pairs from the manifolds, compares their keys with the
// pairs kept from the last step, stores the new lists and only then calls handlers. It must run
// once after each step, as a pair's beginning or end is judged against the previous run.
void PhysicsWorld::Impl::CollectAndDispatch() {
  std::vector<TriggerPair> triggersNow;
  std::vector<ContactPair> contactsNow;
  KeySet triggerKeys, contactKeys;
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    // A manifold can exist for two objects whose bounding boxes overlap without any contact point.
    if (m->getNumContacts() == 0) continue;
    const BodyRecord* r0 = RecordOf(m->getBody0());
    const BodyRecord* r1 = RecordOf(m->getBody1());
    if (!r0 || !r1) continue;
    const bool t0 = r0->kind == BodyRecord::Kind::Trigger, t1 = r1->kind == BodyRecord::Kind::Trigger;
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      Collider* c0 = r0->ColliderAt(p.m_index0);
      Collider* c1 = r1->ColliderAt(p.m_index1);
      if (!c0 || !c1) continue;
      if (t0 || t1) {
        // Triggers need real overlap, so the touching tolerance is not applied to them.
        if (p.getDistance() > 0) continue;
        Collider* trigger = t0 ? c0 : c1;
        Collider* other = t0 ? c1 : c0;
        const PairKey key{trigger->GetInstanceID(), other->GetInstanceID()};
        // Insertion succeeds only for the first point of a pair, so many contact points still give
        // one entry.
        if (triggerKeys.insert(key).second) triggersNow.push_back({key, trigger, other});
        continue;
      }
      if (p.getDistance() > kTouchingDistance) continue;
      // Orders the pair by instance ID, so that it keeps its key when Bullet swaps the bodies:
      // colliders 9 and 4 give {4, 9} either way. Without this a lasting contact could look new
      // and be reported again.
      const bool swap = c1->GetInstanceID() < c0->GetInstanceID();
      Collider* a = swap ? c1 : c0;
      Collider* b = swap ? c0 : c1;
      const BodyRecord& ra = swap ? *r1 : *r0;
      const BodyRecord& rb = swap ? *r0 : *r1;
      const PairKey key{a->GetInstanceID(), b->GetInstanceID()};
      if (contactKeys.insert(key).second) {
        ContactPair pair{key, a, b, {}, {}};
        pair.forA = {b, b->attachedRigidbody(), &b->gameObject(), {}, {}, {}};
        pair.forB = {a, a->attachedRigidbody(), &a->gameObject(), {}, {}, {}};
        contactsNow.push_back(std::move(pair));
      }
      ContactPair* pair = nullptr;
      // Points of one pair tend to follow each other, so searching from the newest entry usually
      // ends at once. The entry is there, as it was added together with its key.
      for (auto it = contactsNow.rbegin(); it != contactsNow.rend(); ++it)
        if (it->key == key) {
          pair = &*it;
          break;
        }
      // Bullet's normal points from body 1 towards body 0.
      const Vector3 normalTowards0 = FromBt(p.m_normalWorldOnB);
      // After a swap collider a is on body 1, so the normal is flipped to keep pointing towards a.
      const Vector3 normalA = swap ? -normalTowards0 : normalTowards0;
      const Vector3 point = FromBt(p.getPositionWorldOnB());
      pair->forA.contacts.push_back({point, normalA, p.getDistance(), a, b});
      pair->forB.contacts.push_back({point, -normalA, p.getDistance(), b, a});
      // Impulses add up over all points of the pair, with equal and opposite totals for the two
      // sides.
      pair->forA.impulse += normalA * p.m_appliedImpulse;
      pair->forB.impulse -= normalA * p.m_appliedImpulse;
      // The first point alone sets the relative velocity. If a moves at 10 m/s into a static b,
      // a's report reads -10 along that direction and b's reads +10.
      if (pair->forA.contacts.size() == 1) {
        const Vector3 rel = PointVelocity(rb, point) - PointVelocity(ra, point);
        pair->forA.relativeVelocity = rel;
        pair->forB.relativeVelocity = -rel;
      }
    }
  }

  // The last step's keys are taken before the stored lists are replaced below.
  KeySet before;
  for (const TriggerPair& p : triggerPairs) before.insert(p.key);
  std::vector<TriggerPair> ended;
  for (const TriggerPair& p : triggerPairs)
    if (!triggerKeys.count(p.key)) ended.push_back(p);
  KeySet touchingBefore;
  for (const ContactPair& p : contactPairs) touchingBefore.insert(p.key);

  // Keep the state first: handlers may step queries or destroy colliders.
  triggerPairs = triggersNow;
  // Copies the new contacts before the list is moved away, which also keeps the reports handed to
  // handlers apart from the stored state.
  std::vector<ContactPair> began;
  for (const ContactPair& p : contactsNow)
    if (!touchingBefore.count(p.key)) began.push_back(p);
  contactPairs = std::move(contactsNow);

  for (const TriggerPair& p : triggersNow) {
    // A new overlap gets Enter on both sides and then Stay in the same step.
    if (!before.count(p.key)) {
      SendTrigger(p.trigger, p.other, TriggerPhase::Enter);
      SendTrigger(p.other, p.trigger, TriggerPhase::Enter);
    }
    SendTrigger(p.trigger, p.other, TriggerPhase::Stay);
    SendTrigger(p.other, p.trigger, TriggerPhase::Stay);
  }
  // Exit goes out even when the other collider's object is inactive, but the receiver's own object
  // must still be active.
  for (const TriggerPair& p : ended) {
    SendTrigger(p.trigger, p.other, TriggerPhase::Exit);
    SendTrigger(p.other, p.trigger, TriggerPhase::Exit);
  }
  for (ContactPair& p : began) {
    // Each side gets the report that describes the other; if a's handlers remove either collider,
    // b's are not called.
    SendTo(p.a, p.b, false, [&p](Component& c, Collider&) { c.OnCollisionEnter(p.forA); });
    SendTo(p.b, p.a, false, [&p](Component& c, Collider&) { c.OnCollisionEnter(p.forB); });
  }
}

}  // namespace kestrova

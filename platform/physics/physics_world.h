#pragma once
// The physics of one engine: a Bullet world stepped once per fixed step (one 0.02 s substep),
// with the colliders and rigid bodies of the live objects. FixedStep syncs moved transforms
// into Bullet, steps, writes bodies back to their transforms, then reports trigger enter/stay/
// exit (once per collider pair and step) and collision enter to the components of both objects
// and of their bodies' objects. Deterministic: the same calls in the same order give
// bit-identical results, whatever the machine's clock or thread count.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/physics/collision.h"

namespace kestrova {

class Collider;
class Rigidbody;

class PhysicsWorld : public EngineSystem {
 public:
  // Adds itself to the engine's systems and adopts the colliders and bodies already enabled.
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  static PhysicsWorld* Current();

  Vector3 gravity() const;
  void SetGravity(Vector3 g);
  // A dynamic body below this height is reported once and frozen.
  float killDepth = -1000;
  // Whether queries that are not told otherwise hit trigger volumes.
  bool queriesHitTriggers = false;

  void FixedStep(float dt) override;
  void Draw() override;  // places interpolated bodies between the last two steps

  // Brings Bullet up to date with the objects now (queries call it); nothing to do, and nothing
  // done, when no transform, parent, body or collider set changed since the last sync.
  void Sync();

  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask, bool hitTriggers);
  std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, std::uint32_t layerMask, bool hitTriggers);
  std::vector<Collider*> OverlapSphere(Vector3 center, float radius, std::uint32_t layerMask, bool hitTriggers);
  std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                    std::uint32_t layerMask, bool hitTriggers);

  // Seconds spent since the last reset while `measureTime` is on (benchmarks): keeping Bullet
  // in step with the objects and reporting contacts ("layer"), and inside Bullet (its steps,
  // with the vehicles riding on them, and the queries' tests).
  struct TimeSpent {
    double layer = 0, bullet = 0;
  };
  bool measureTime = false;
  const TimeSpent& timeSpent() const { return timeSpent_; }
  void ResetTimeSpent() { timeSpent_ = {}; }

  // A hash of every body's pose and velocities, bit for bit, for determinism checks.
  std::uint64_t StateHash() const;
  int bodyCount() const;

  // Used by Collider and Rigidbody.
  void Register(Collider* c);
  void Unregister(Collider* c);
  void Register(Rigidbody* rb);
  void Unregister(Rigidbody* rb);

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  Engine& engine_;
  std::unique_ptr<Impl> impl_;
  TimeSpent timeSpent_;
};

// Static access to the current world, as game code expects.
class Physics {
 public:
  static Vector3 gravity();
  static void SetGravity(Vector3 g);
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                      std::uint32_t layerMask = DefaultLayers());
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                      std::uint32_t layerMask = DefaultLayers());
  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                      std::uint32_t layerMask = DefaultLayers());
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Mathf::Infinity,
                                            std::uint32_t layerMask = DefaultLayers());
  static std::vector<Collider*> OverlapSphere(Vector3 center, float radius, std::uint32_t layerMask = 0xffffffffu);
  static std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation = {},
                                           std::uint32_t layerMask = 0xffffffffu);
  static std::uint32_t DefaultLayers();
};

}  // namespace kestrova

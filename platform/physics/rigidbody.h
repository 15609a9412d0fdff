#pragma once
// A simulated body: its colliders (on the object and its children) move with it. Velocities
// in m/s and rad/s, forces in newtons, mass in kg. Values set before the body joins the world
// (its first step) are kept and applied then.

#include <atomic>
#include <cstdint>

#include "platform/objects.h"

namespace kestrova {

namespace physics_detail {
struct BodyRecord;
}

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

enum class RigidbodyInterpolation { None, Interpolate };

// Bits of Rigidbody::constraints.
enum RigidbodyConstraints : std::uint32_t {
  FreezeNone = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};

class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float kg);
  float drag() const { return drag_; }  // linear damping per second
  void SetDrag(float value);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float value);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool value);
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool value);
  std::uint32_t constraints() const { return constraints_; }
  void SetConstraints(std::uint32_t value);
  RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;

  // Centre of mass in the object's local space; computed from the colliders until set.
  Vector3 centerOfMass() const { return centerOfMass_; }
  void SetCenterOfMass(Vector3 local);
  void ResetCenterOfMass();
  Vector3 worldCenterOfMass() const;

  Vector3 velocity() const;
  void SetVelocity(Vector3 v);
  Vector3 angularVelocity() const;
  void SetAngularVelocity(Vector3 w);
  Vector3 GetPointVelocity(Vector3 worldPoint) const;
  float maxAngularVelocity = 50;  // rad/s

  // Pose of the body as the physics sees it (the transform may be interpolated for drawing).
  Vector3 position() const;
  Quaternion rotation() const;
  // Kinematic bodies move there during the next step, pushing what they meet; others teleport.
  void MovePosition(Vector3 p);
  void MoveRotation(Quaternion r);

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vector3 localForce, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(Vector3 localTorque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();
  // True once the body fell below the world's kill depth; it is then frozen.
  bool outOfWorld() const { return outOfWorld_; }

  void OnEnable() override;
  void OnDisable() override;

  // Grows whenever a body starts or stops counting (enabled, disabled, destroyed), so that
  // colliders know when the body they belong to may have changed.
  static std::uint64_t presenceChangeCount() { return presenceChanges_.load(std::memory_order_relaxed); }

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::BodyRecord;
  bool Finite(Vector3 v, const char* what) const;

  float mass_ = 1, drag_ = 0, angularDrag_ = 0.05f;
  bool useGravity_ = true, isKinematic_ = false, customCenterOfMass_ = false;
  std::uint32_t constraints_ = FreezeNone;
  Vector3 centerOfMass_;
  // Kept until the body exists.
  Vector3 pendingVelocity_, pendingAngularVelocity_;
  bool hasMoveTarget_ = false, hasRotateTarget_ = false;
  Vector3 movePosition_;
  Quaternion moveRotation_;
  bool outOfWorld_ = false;
  mutable bool reportedNonFinite_ = false;
  physics_detail::BodyRecord* record_ = nullptr;
  static inline std::atomic<std::uint64_t> presenceChanges_{0};
};

}  // namespace kestrova

#pragma once
// What the physics reports: contacts of a collision and ray-cast hits.

#include <vector>

#include "platform/math.h"

namespace kestrova {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint {
  Vector3 point;         // world position
  Vector3 normal;        // pointing from the other collider towards this one
  float separation = 0;  // negative when penetrating, m
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// Handed to OnCollisionEnter of both objects of a new contact, each seeing the other.
// Valid for the duration of the call.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // the other's body, null when static
  GameObject* gameObject = nullptr;  // the other collider's object
  Vector3 relativeVelocity;          // velocity of the other minus this one's, before the step, m/s
  Vector3 impulse;                   // total impulse of the contact along the normals, N·s
  std::vector<ContactPoint> contacts;

  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int i) const { return contacts.at(i); }
};

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  int triangleIndex = -1;  // for mesh colliders
  Transform* transform() const;
};

}  // namespace kestrova

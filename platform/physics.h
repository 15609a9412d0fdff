#pragma once
// 3D physics: rigid bodies, colliders and triggers, layers, contacts and queries (Bullet).
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/physic_material.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

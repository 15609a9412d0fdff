// One physics step with N raycast-vehicle cars on a mesh road: through our layer (sync, step,
// write-back, contact reports, engine and gearbox) and the same scene in bare Bullet.
#include <benchmark/benchmark.h>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/vehicle.h"

namespace kestrova {
namespace {

constexpr float kHalf = 1500;
constexpr int kGrid = 120;  // quads per side: a road mesh of 28 800 triangles

MeshPtr RoadMesh() {
  auto m = std::make_shared<Mesh>();
  const float step = 2 * kHalf / kGrid;
  for (int z = 0; z <= kGrid; ++z)
    for (int x = 0; x <= kGrid; ++x) m->vertices.push_back({-kHalf + x * step, 0, -kHalf + z * step});
  for (int z = 0; z < kGrid; ++z)
    for (int x = 0; x < kGrid; ++x) {
      const std::uint32_t a = z * (kGrid + 1) + x, b = a + kGrid + 1;
      m->triangles.insert(m->triangles.end(), {a, b, b + 1, a, b + 1, a + 1});
    }
  return m;
}

Vector3 Slot(int i) { return {static_cast<float>((i % 10) * 6 - 27), 0.3f, static_cast<float>((i / 10) * 12 - 1200)}; }

void OurLayer(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Error);
  Engine engine;
  PhysicsWorld physics(engine);
  GameObject* road = GameObject::Create("Road");
  road->layer = LayerMask::NameToLayer("Road");
  road->AddComponent<MeshCollider>()->sharedMesh = RoadMesh();
  const VehicleTuning tuning;
  std::vector<CarController*> cars;
  for (int i = 0; i < state.range(0); ++i) {
    CarController* c = CreateCar(tuning, Slot(i));
    c->throttleInput = 0.3f;
    cars.push_back(c);
  }
  for (CarController* c : cars) c->FixedUpdate();  // build the vehicles as the first frame would
  for (int i = 0; i < 100; ++i) physics.FixedStep(0.02f);
  for (auto _ : state) physics.FixedStep(0.02f);
  state.counters["cars"] = static_cast<double>(state.range(0));
}

struct BareCar {
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
};

void BareBullet(benchmark::State& state) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity({0, -9.81f, 0});
  const MeshPtr mesh = RoadMesh();
  std::vector<btScalar> verts;
  for (const Vector3& v : mesh->vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
  std::vector<int> idx(mesh->triangles.begin(), mesh->triangles.end());
  btTriangleIndexVertexArray array(mesh->triangleCount(), idx.data(), 3 * sizeof(int), mesh->vertexCount(), verts.data(),
                                   3 * sizeof(btScalar));
  btBvhTriangleMeshShape roadShape(&array, true);
  btCollisionObject roadObject;
  roadObject.setCollisionShape(&roadShape);
  world.addCollisionObject(&roadObject);

  const VehicleTuning t;
  btBoxShape chassisBox(btVector3(t.chassisSize.x, t.chassisSize.y, t.chassisSize.z) * 0.5f);
  btCompoundShape chassis;
  chassis.addChildShape(btTransform(btQuaternion::getIdentity(), {0, t.wheelRadius * 0.6f + t.chassisSize.y * 0.5f - t.centerOfMassHeight, 0}), &chassisBox);
  btVector3 inertia;
  chassis.calculateLocalInertia(t.mass, inertia);
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = t.suspensionStiffness;
  tuning.m_frictionSlip = t.grip;
  tuning.m_maxSuspensionForce = t.mass * 40;
  std::vector<BareCar> cars(state.range(0));
  for (int i = 0; i < state.range(0); ++i) {
    BareCar& c = cars[i];
    const Vector3 p = Slot(i);
    c.body = std::make_unique<btRigidBody>(t.mass, nullptr, &chassis, inertia);
    c.body->setWorldTransform(btTransform(btQuaternion::getIdentity(), {p.x, p.y + t.centerOfMassHeight, p.z}));
    c.body->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(c.body.get());
    c.raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
    c.vehicle = std::make_unique<btRaycastVehicle>(tuning, c.body.get(), c.raycaster.get());
    c.vehicle->setCoordinateSystem(0, 1, 2);
    const float y = t.wheelRadius + t.suspensionRestLength - 0.06f - t.centerOfMassHeight;
    const float hx = t.trackWidth / 2, hz = t.wheelBase / 2;
    for (int w = 0; w < 4; ++w)
      c.vehicle->addWheel({w % 2 ? hx : -hx, y, w < 2 ? hz : -hz}, {0, -1, 0}, {-1, 0, 0}, t.suspensionRestLength,
                          t.wheelRadius, tuning, w < 2);
    for (int w = 2; w < 4; ++w) c.vehicle->applyEngineForce(1500, w);
    world.addAction(c.vehicle.get());
  }
  for (int i = 0; i < 100; ++i) world.stepSimulation(0.02f, 1, 0.02f);
  for (auto _ : state) world.stepSimulation(0.02f, 1, 0.02f);
  for (BareCar& c : cars) {
    world.removeAction(c.vehicle.get());
    world.removeRigidBody(c.body.get());
  }
  world.removeCollisionObject(&roadObject);
  state.counters["cars"] = static_cast<double>(state.range(0));
}

BENCHMARK(OurLayer)->Arg(1)->Arg(2)->Arg(14)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareBullet)->Arg(1)->Arg(2)->Arg(14)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrova

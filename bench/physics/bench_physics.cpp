// One physics step with N raycast-vehicle cars on a mesh road: through our layer (sync, step,
// write-back, contact reports, components, engine and gearbox) and the same scene in bare Bullet
// (the same shapes, masses, wheels and road, each car driven by the same drivetrain and vehicle
// dynamics at the same cruise, with no engine objects around it). Before timing, both scenes
// run 200 steps and their cars must stand within a few centimetres of each other, or the
// comparison is not of the same scene and a warning says so. OurLayer reports `ratio`: its time
// per step over bare Bullet's, the two timed in alternation in the same run. However long a
// run is, the scene stays the same: every few hundred metres, outside the timing, the cars are
// carried back by whole road cells, keeping their speed and their place on the triangles.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/vehicle.h"
#include "platform/vehicle/drivetrain.h"
#include "platform/vehicle/vehicle_dynamics.h"

namespace kestrova {
namespace {

using vehicle_detail::VehicleDynamics;
using vehicle_detail::WheelCommand;

constexpr float kHalf = 20000;  // half the side of the square road
constexpr int kGrid = 120;      // quads per side: a road mesh of 28 800 triangles
constexpr float kCell = 2 * kHalf / kGrid;
constexpr int kRecentreSteps = 2000;  // 400 m at cruise, well inside the road
constexpr float kStep = 0.02f;
constexpr float kCruise = 10;  // m/s held by every car

// The throttle each car's driver gives for its forward speed, in both scenes.
float CruiseThrottle(float forwardSpeed) { return Mathf::Clamp01((kCruise - forwardSpeed) * 0.5f); }
constexpr int kCheckSteps = 200;
constexpr float kAgreement = 0.05f;  // m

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

Vector3 Slot(int i) { return {static_cast<float>((i % 10) * 6 - 27), 0.3f, static_cast<float>((i / 10) * 12 - 60)}; }

// How far to carry a car back towards its slot: whole road cells, so that it meets the same
// triangles at the same place and the step costs what it did.
Vector3 BackToSlot(Vector3 at, int i) {
  const Vector3 d = at - Slot(i);
  return {-std::trunc(d.x / kCell) * kCell, 0, -std::trunc(d.z / kCell) * kCell};
}

// A car that left the road or fell through it (our layer freezes it below the kill depth).
bool OffRoad(Vector3 centre) { return !(std::fabs(centre.x) < kHalf && std::fabs(centre.z) < kHalf && centre.y > -1); }

struct OurScene {
  Engine engine;
  PhysicsWorld physics{engine};
  std::vector<CarController*> cars;

  OurScene(const VehicleTuning& t, int n) {
    GameObject* road = GameObject::Create("Road");
    road->layer = LayerMask::NameToLayer("Road");
    road->AddComponent<MeshCollider>()->sharedMesh = RoadMesh();
    for (int i = 0; i < n; ++i) {
      CarController* c = CreateCar(t, Slot(i));
      c->GetComponent<Rigidbody>()->SetAngularDrag(0);
      cars.push_back(c);
    }
    for (CarController* c : cars) c->FixedUpdate();  // build the vehicles as the first frame would
  }
  void Step() {
    for (CarController* c : cars) c->throttleInput = CruiseThrottle(c->forwardSpeed() / 3.6f);
    physics.FixedStep(kStep);
  }
  Vector3 CarCentre(int i) const { return cars[i]->GetComponent<Rigidbody>()->worldCenterOfMass(); }
  void Recentre() {
    for (int i = 0; i < static_cast<int>(cars.size()); ++i) {
      Rigidbody* body = cars[i]->GetComponent<Rigidbody>();
      const Vector3 shift = BackToSlot(body->worldCenterOfMass(), i);
      if (shift != Vector3::zero()) body->MovePosition(body->position() + shift);  // a teleport: velocities stay
    }
  }
  bool AnyOffRoad() const {
    for (int i = 0; i < static_cast<int>(cars.size()); ++i)
      if (OffRoad(CarCentre(i)) || cars[i]->GetComponent<Rigidbody>()->outOfWorld()) return true;
    return false;
  }
};

struct BareScene {
  struct Car {
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<vehicle_detail::WheelRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    Drivetrain drivetrain;
    VehicleDynamics dynamics;
    explicit Car(const VehicleTuning& t) : drivetrain(t) {}
  };

  const VehicleTuning tuning;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  MeshPtr mesh = RoadMesh();
  std::vector<btScalar> verts;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> array;
  std::unique_ptr<btBvhTriangleMeshShape> roadShape;
  btCollisionObject road;
  btBoxShape chassisBox;
  btCompoundShape chassis{false, 1};
  btRaycastVehicle::btVehicleTuning wheelTuning;
  std::vector<std::unique_ptr<Car>> cars;

  static btVector3 HalfExtents(const VehicleTuning& t) {
    return btVector3(t.chassisSize.x, t.chassisSize.y, t.chassisSize.z) * 0.5f;
  }

  BareScene(const VehicleTuning& t, int n)
      : tuning(t), chassisBox(HalfExtents(t)), wheelTuning(vehicle_detail::BulletTuning(t)) {
    world.setGravity({0, -9.81f, 0});
    // Cars move at the start of each step, before gravity and the solve, as in our layer.
    world.setInternalTickCallback(&BareScene::BeforeStep, this, true);
    for (const Vector3& v : mesh->vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
    indices.assign(mesh->triangles.begin(), mesh->triangles.end());
    array = std::make_unique<btTriangleIndexVertexArray>(mesh->triangleCount(), indices.data(), 3 * sizeof(int),
                                                         mesh->vertexCount(), verts.data(), 3 * sizeof(btScalar));
    roadShape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
    road.setCollisionShape(roadShape.get());
    world.addCollisionObject(&road);

    // The chassis box as CreateCar places it, in the frame of the centre of mass.
    const Vector3 com{0, t.centerOfMassHeight, 0};
    chassis.addChildShape(
        btTransform(btQuaternion::getIdentity(), {0, t.wheelRadius * 0.6f + t.chassisSize.y * 0.5f - com.y, 0}),
        &chassisBox);
    btVector3 inertia;
    chassis.calculateLocalInertia(t.mass, inertia);
    for (int i = 0; i < n; ++i) {
      auto c = std::make_unique<Car>(t);
      const Vector3 p = Slot(i) + com;
      c->body = std::make_unique<btRigidBody>(t.mass, nullptr, &chassis, inertia);
      c->body->setWorldTransform(btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z}));
      c->body->setActivationState(DISABLE_DEACTIVATION);
      world.addRigidBody(c->body.get());
      c->raycaster = std::make_unique<vehicle_detail::WheelRaycaster>(world, *c->body);
      c->vehicle = std::make_unique<btRaycastVehicle>(wheelTuning, c->body.get(), c->raycaster.get());
      vehicle_detail::AddWheels(*c->vehicle, wheelTuning, t, com);
      cars.push_back(std::move(c));
    }
  }

  ~BareScene() {
    for (auto& c : cars) world.removeRigidBody(c->body.get());
    world.removeCollisionObject(&road);
  }

  static void BeforeStep(btDynamicsWorld* w, btScalar dt) {
    auto& scene = *static_cast<BareScene*>(w->getWorldUserInfo());
    for (auto& c : scene.cars) {
      const float forwardSpeed = c->body->getLinearVelocity().dot(c->body->getWorldTransform().getBasis().getColumn(2));
      WheelCommand command;
      command.driveForce = c->drivetrain.Update(forwardSpeed, CruiseThrottle(forwardSpeed), 1, dt);
      c->dynamics.Step(*c->vehicle, *c->body, scene.tuning, c->drivetrain.dragCoefficient(), command, dt);
    }
  }

  void Step() { world.stepSimulation(kStep, 1, kStep); }
  Vector3 CarCentre(int i) const {
    const btVector3 p = cars[i]->body->getCenterOfMassPosition();
    return {p.x(), p.y(), p.z()};
  }
  void Recentre() {
    for (int i = 0; i < static_cast<int>(cars.size()); ++i) {
      const Vector3 shift = BackToSlot(CarCentre(i), i);
      if (shift == Vector3::zero()) continue;
      btTransform t = cars[i]->body->getCenterOfMassTransform();
      t.setOrigin(t.getOrigin() + btVector3(shift.x, shift.y, shift.z));
      cars[i]->body->setCenterOfMassTransform(t);
    }
  }
  bool AnyOffRoad() const {
    for (int i = 0; i < static_cast<int>(cars.size()); ++i)
      if (OffRoad(CarCentre(i))) return true;
    return false;
  }
};

// Runs both scenes side by side and returns the largest distance between matching cars.
float Disagreement(OurScene& ours, BareScene& bare, int n) {
  for (int s = 0; s < kCheckSteps; ++s) {
    ours.Step();
    bare.Step();
  }
  float worst = 0;
  for (int i = 0; i < n; ++i) worst = std::max(worst, Vector3::Distance(ours.CarCentre(i), bare.CarCentre(i)));
  if (worst > kAgreement)
    std::fprintf(stderr,
                 "warning: with %d cars the bare Bullet scene drifts %.3f m from ours after %d steps; "
                 "the ratio does not compare the same scene\n",
                 n, worst, kCheckSteps);
  return worst;
}

template <class Scene>
double SecondsPerStep(Scene& scene, int steps) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) scene.Step();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  scene.Recentre();
  return elapsed.count() / steps;
}

// The timed loop of both benchmarks: steps, with the cars carried back now and then untimed.
template <class Scene>
void TimeSteps(benchmark::State& state, Scene& scene) {
  int sinceRecentre = 0;
  for (auto _ : state) {
    scene.Step();
    if (++sinceRecentre < kRecentreSteps) continue;
    state.PauseTiming();
    scene.Recentre();
    sinceRecentre = 0;
    state.ResumeTiming();
  }
  if (scene.AnyOffRoad()) state.SkipWithError("a car left the road; the scene changed while timed");
}

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Our time per step over bare Bullet's, timed in alternating blocks so that a busy machine
// weighs on both sides alike: the ratio of the medians of the blocks.
double InterleavedRatio(OurScene& ours, BareScene& bare) {
  constexpr int kBlocks = 15, kBlockSteps = 40;
  std::vector<double> a, b;
  for (int k = 0; k < kBlocks; ++k) {
    a.push_back(SecondsPerStep(ours, kBlockSteps));
    b.push_back(SecondsPerStep(bare, kBlockSteps));
  }
  return Median(a) / Median(b);
}

void BareBullet(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Error);
  const int n = static_cast<int>(state.range(0));
  const VehicleTuning t;
  auto ours = std::make_unique<OurScene>(t, n);
  BareScene bare(t, n);
  state.counters["drift_m"] = Disagreement(*ours, bare, n);
  ours.reset();
  TimeSteps(state, bare);
  state.counters["cars"] = n;
}

void OurLayer(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Error);
  const int n = static_cast<int>(state.range(0));
  const VehicleTuning t;
  OurScene ours(t, n);
  {
    BareScene bare(t, n);
    state.counters["drift_m"] = Disagreement(ours, bare, n);
    state.counters["ratio"] = InterleavedRatio(ours, bare);
  }
  TimeSteps(state, ours);
  state.counters["cars"] = n;
}

BENCHMARK(BareBullet)->Arg(1)->Arg(2)->Arg(14)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(OurLayer)->Arg(1)->Arg(2)->Arg(14)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrova

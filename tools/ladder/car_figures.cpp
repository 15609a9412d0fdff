#include "tools/ladder/car_figures.h"

#include <cmath>
#include <memory>
#include <regex>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/physics.h"
#include "platform/vehicle.h"
#include "platform/vehicle/drivetrain.h"

namespace kestrova::ladder {

namespace {

constexpr float kStep = 0.02f;
constexpr float kWatts = 745.7f;  // per horsepower

// A fresh world with a flat road for each measurement, so that none inherits another's state.
struct TestGround {
  Engine engine;
  PhysicsWorld physics{engine};
  TestGround() {
    VehicleSettings::Get().Reset();
    VehicleSettings::Get().autoReverse = false;
    auto mesh = std::make_shared<Mesh>();
    const float h = 30000;
    mesh->vertices = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
    mesh->triangles = {0, 1, 2, 0, 2, 3};
    GameObject* road = GameObject::Create("Test ground");
    road->layer = LayerMask::NameToLayer("Road");
    road->AddComponent<MeshCollider>()->sharedMesh = mesh;
  }
  ~TestGround() { VehicleSettings::Get().Reset(); }
  void Step() { engine.Tick(kStep); }
};

float PeakPower(const VehicleTuning& t) {
  const Drivetrain engine(t);
  float best = 0;
  for (float rpm = t.idleRpm; rpm < t.maxRpm; rpm += 10)
    best = std::max(best, engine.TorqueAt(rpm) * rpm * 6.2831853f / 60.0f);
  return best / kWatts;
}

// Full throttle from a standstill: the time to 100 km/h and the speed it levels off at.
void Accelerate(const VehicleTuning& t, CarFigures& out) {
  TestGround ground;
  CarController* car = CreateCar(t, {0, 0.3f, -29000});
  for (int i = 0; i < 25; ++i) ground.Step();  // settle on the suspension
  car->throttleInput = 1;
  const int tenSeconds = static_cast<int>(10 / kStep);
  std::vector<float> speeds;
  for (int i = 0; i < static_cast<int>(600 / kStep); ++i) {
    ground.Step();
    speeds.push_back(car->speed());
    if (out.zeroTo100 == 0 && speeds.back() >= 100) out.zeroTo100 = (i + 1) * kStep;
    // Less than 0.2 km/h gained in ten seconds: that is its top speed.
    if (i >= tenSeconds && speeds.back() - speeds[speeds.size() - 1 - tenSeconds] < 0.2f) break;
  }
  out.topSpeed = speeds.back();
}

void Stop(const VehicleTuning& t, CarFigures& out) {
  TestGround ground;
  CarController* car = CreateCar(t, {0, 0.3f, -3900});
  car->throttleInput = 1;
  for (int i = 0; i < static_cast<int>(60 / kStep) && car->speed() < 100; ++i) ground.Step();
  car->throttleInput = 0;
  car->brakeInput = 1;
  const Vector3 from = car->transform().position();
  for (int i = 0; i < static_cast<int>(20 / kStep) && std::fabs(car->forwardSpeed()) > 0.5f; ++i) ground.Step();
  out.stopFrom100 = Vector3::Distance(from, car->transform().position());
}

// A steady circle at a fixed steering angle, the speed raised slowly until the tyres let go: the
// most lateral acceleration held over half a second.
void Corner(VehicleTuning t, CarFigures& out) {
  TestGround ground;
  t.steerAngleHigh = t.steerAngleLow = 8;
  CarController* car = CreateCar(t, {0, 0.3f, 0});
  car->steerAssist = 0;
  car->steerInput = 1;
  Rigidbody* body = car->GetComponent<Rigidbody>();
  float held = 0, window = 0;
  int samples = 0;
  for (int i = 0; i < static_cast<int>(120 / kStep); ++i) {
    const float aim = 20 + i * kStep * 1.0f;  // km/h, rising by 1 km/h a second
    car->throttleInput = Mathf::Clamp01((aim - car->speed()) / 5 + 0.3f);
    ground.Step();
    const float lateral = body->velocity().magnitude() * std::fabs(body->angularVelocity().y) / 9.81f;
    window += lateral;
    if (++samples == 25) {
      held = std::max(held, window / samples);
      window = 0;
      samples = 0;
    }
  }
  out.lateralG = held;
}

}  // namespace

CarFigures RecordFigures(const std::string& text) {
  CarFigures f;
  std::smatch m;
  if (std::regex_search(text, m, std::regex(R"((\d+)\s*hp)"))) f.peakPower = std::stof(m[1]);
  if (std::regex_search(text, m, std::regex(R"(0-100 km/h\s*([\d.]+)\s*s)"))) f.zeroTo100 = std::stof(m[1]);
  if (std::regex_search(text, m, std::regex(R"(\|\s*(\d+)\s*km/h\s*$)"))) f.topSpeed = std::stof(m[1]);
  return f;
}

CarFigures MeasureCar(const VehicleTuning& tuning) {
  CarFigures f;
  f.peakPower = PeakPower(tuning);
  Accelerate(tuning, f);
  Stop(tuning, f);
  Corner(tuning, f);
  return f;
}

}  // namespace kestrova::ladder

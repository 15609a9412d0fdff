#pragma once
// The cars: each of the game's cars from its model file (data/models/<car>.glb, parts with
// their own materials and levels of detail), and procedural low-polygon cars for traffic and
// for a car whose model does not load. The body is painted by its material (one slot).
// `CarVisual` turns and steers the wheels and lights the brakes.

#include <array>
#include <string>

#include "platform/objects.h"
#include "platform/rendering.h"

namespace kestrova::models {

enum class CarShape { Coupe, Sedan, Hatch, Van };

struct CarStyle {
  CarShape shape = CarShape::Coupe;
  Color paint{0.80f, 0.10f, 0.08f, 1};
  float length = 4.3f;  // metres, nose to tail along z
  float width = 1.85f;
  float wheelRadius = 0.34f;

  // One of a few everyday looks for traffic, picked by number.
  static CarStyle Traffic(int variant);
  // The simple body drawn for one of the game's cars when its model file does not load;
  // unknown codes get the coupé.
  static CarStyle StandIn(const std::string& carId);
};

class CarVisual : public Component {
 public:
  // Front wheels turn about their pivots' up axis (degrees, positive to the right).
  void SetSteerAngle(float degrees);
  // Rolls every wheel by the distance travelled (metres, negative backwards).
  void Roll(float metres);
  void SetBraking(bool braking);
  void SetPaint(MaterialPtr paint);

  MeshRenderer* body() const { return body_.get(); }
  Transform* wheel(int i) const;  // 0 front left, 1 front right, 2 rear left, 3 rear right
  float wheelRadius() const { return radius_; }
  float steerAngle() const { return steer_; }
  float wheelSpin() const { return spin_; }  // degrees

 private:
  friend GameObject* BuildCarModel(const CarStyle& style, const std::string& name);
  friend class CarModelAssembly;
  Ref<MeshRenderer> body_;
  Ref<MeshRenderer> brakeLights_;
  MaterialPtr lightsOff_, lightsOn_;  // the rear lights, and the same lit by the brakes
  std::array<Ref<GameObject>, 4> pivots_;
  std::array<Ref<GameObject>, 4> tires_;
  float radius_ = 0.34f, steer_ = 0, spin_ = 0;
  bool braking_ = false;
};

// The model as a new root object (origin on the ground between the axles, facing +z).
GameObject* BuildCarModel(const CarStyle& style, const std::string& name = "CarModel");
// The car's own model from data/models/<carId>.glb, painted `style.paint`; when the file is
// missing or does not load, the error is logged (once per car) and the procedural car of
// `style` stands in.
GameObject* BuildCarModel(const std::string& carId, const CarStyle& style, const std::string& name);
// Every renderer under `root` takes the ghost material and stops casting shadows.
void ApplyGhostLook(GameObject& root);

}  // namespace kestrova::models

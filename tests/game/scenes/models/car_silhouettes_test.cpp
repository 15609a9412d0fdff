// The seven cars drawn from the side under the test X server: each outline is its own (no two
// side views overlap by 90 % or more) and none is a box (an outline fills less than 85 % of
// the rectangle round it).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "game/scenes/models/car_model.h"
#include "game/scenes/models/car_model_levels.h"
#include "tests/platform/backends/sdl_gl/gl_fixture.h"

namespace kestrova::models {
namespace {

const std::array<const char*, 7> kCars{"Q58", "RZ64", "MIRO", "Q17", "HL5", "DRN", "KB2"};
constexpr Color kBackground{1, 0, 1, 1};

class CarSilhouetteTest : public testing::GlWindowTest {
 protected:
  // The car's pixels seen from its left side, from far off through a narrow view (nearly flat).
  std::vector<bool> SideMask(const std::string& car) {
    GameObject* model = BuildCarModel(car, CarStyle{}, car);
    EXPECT_TRUE(model->GetComponent<CarLevels>()) << car << " is not drawn from its model file";
    Image frame = Frame();
    DestroyImmediate(model);
    std::vector<bool> mask(static_cast<std::size_t>(frame.width * frame.height));
    for (int i = 0; i < frame.width * frame.height; ++i) {
      const std::uint8_t* p = &frame.rgba[static_cast<std::size_t>(i) * 4];
      mask[static_cast<std::size_t>(i)] = !(p[0] > 240 && p[1] < 15 && p[2] > 240);
    }
    return mask;
  }
};

TEST_F(CarSilhouetteTest, EveryCarHasItsOwnOutlineAndNoneIsABox) {
  Camera* camera = MakeCamera(CameraClearFlags::SolidColor, kBackground);
  camera->fieldOfView = 9;
  camera->farClipPlane = 100;
  camera->transform().SetPosition({-32, 0.7f, 0});
  camera->transform().SetRotation(Quaternion::LookRotation(Vector3::right()));
  GameObject* sun = GameObject::Create("Sun");
  sun->AddComponent<Light>();
  sun->transform().SetRotation(Quaternion::Euler(50, 60, 0));

  std::vector<std::vector<bool>> masks;
  for (const char* car : kCars) {
    masks.push_back(SideMask(car));
    const std::vector<bool>& m = masks.back();
    int count = 0, x0 = kWidth, x1 = -1, y0 = kHeight, y1 = -1;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (m[static_cast<std::size_t>(y * kWidth + x)]) {
          ++count;
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    ASSERT_GT(count, 1000) << car << " was not drawn";
    const float fill = float(count) / float((x1 - x0 + 1) * (y1 - y0 + 1));
    EXPECT_LT(fill, 0.85f) << car << " fills its rectangle like a box";
    // It spans its length, not only a part of it: 3.8 to 4.5 m in a view 6.7 m across.
    EXPECT_GT(x1 - x0, kWidth / 2) << car;
  }
  for (std::size_t a = 0; a < masks.size(); ++a)
    for (std::size_t b = a + 1; b < masks.size(); ++b) {
      int both = 0, either = 0;
      for (std::size_t i = 0; i < masks[a].size(); ++i) {
        both += masks[a][i] && masks[b][i];
        either += masks[a][i] || masks[b][i];
      }
      EXPECT_LT(float(both) / float(either), 0.9f) << kCars[a] << " and " << kCars[b] << " look alike from the side";
    }
}

}  // namespace
}  // namespace kestrova::models

// The shipped lane speeds against the recorded cars: every lane can be held by the car with the
// least grip, no drop asks for harder braking than 0.8 g, straights reach the variant's top, and
// every top-speed challenge ends at the end of a straight where its car can reach the target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/core/car_definition.h"
#include "game/core/challenge_definition.h"
#include "game/core/records_loader.h"
#include "game/track/chain_index.h"
#include "game/track/track_chain_file.h"
#include "game/track/track_scene_layout.h"
#include "platform/vehicle/drivetrain.h"
#include "platform/vehicle/vehicle_tuning.h"

namespace kestrova {
namespace {

const std::string kData = KESTROVA_SOURCE_DATA_DIR;
constexpr float kG = 9.81f;

struct Variant {
  std::string name;
  RaceTrackChain chain;
};

// Reads a scene's layout and loads the chain of each variant it lists. The checks are EXPECT
// because ASSERT needs a function that returns void.
std::vector<Variant> Variants(const std::string& scene) {
  std::ifstream in(kData + "/tracks/" + scene + ".json");
  std::ostringstream text;
  text << in.rdbuf();
  TrackSceneLayoutResult layout = ParseTrackSceneLayout(text.str(), scene);
  EXPECT_TRUE(layout.ok) << layout.error;
  std::vector<Variant> out;
  for (const TrackVariantEntry& v : layout.layout.variants) {
    TrackChainLoadResult r = LoadTrackChainFile(kData + "/" + v.chain);
    EXPECT_TRUE(r.ok) << r.error;
    out.push_back({v.name, std::move(r.file.chain)});
  }
  return out;
}

// The index is wrapped, so callers may pass -1 or n to reach across the start of the loop.
Vector3 Lane(const RaceTrackChain& chain, int i, int lane) {
  return chain.GetInterface(WrapIndex(i, chain.GetInterfaceCount()))->GetMatchingRaceLineNode(lane)->position();
}

// Radius through three consecutive lane nodes, seen from above.
float Radius(const RaceTrackChain& chain, int i, int lane) {
  // Drops the height, so a crest or dip does not count as a bend.
  auto flat = [](Vector3 v) { return Vector2{v.x, v.z}; };
  Vector2 a = flat(Lane(chain, i - 1, lane)), b = flat(Lane(chain, i, lane)), c = flat(Lane(chain, i + 1, lane));
  // The cross product is twice the triangle's area, so the circle through the points has radius
  // abc / (2 * |cross|). For (0,0), (1,1), (2,0) the sides multiply to 4 and |cross| is 2, which
  // gives radius 1.
  float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  // Points in a line have no circle; the huge radius stands for a straight and avoids dividing by
  // zero.
  if (std::fabs(cross) < 1e-6f) return 1e9f;
  auto len = [](Vector2 p, Vector2 q) { return std::hypot(p.x - q.x, p.y - q.y); };
  return len(a, b) * len(b, c) * len(c, a) / (2.0f * std::fabs(cross));
}

struct Records {
  RecordsResult result = LoadGameRecords(std::filesystem::path(kData) / "records");
  // Reads the loaded records, so check result.ok() first. With no cars it returns 1e9, which the
  // caller's check against 2.0 catches.
  float slowestGrip() const {
    float grip = 1e9f;
    for (const auto& car : result.records->cars) grip = std::min(grip, TuningForCar(car->ID).grip);
    return grip;
  }
};

// The parameter is the scene name, used both to find the track file and to pick the challenges.
class ShippedLaneSpeeds : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedLaneSpeeds, FitTheCarWithTheLeastGrip) {
  Records records;
  ASSERT_TRUE(records.result.ok());
  const float grip = records.slowestGrip();
  ASSERT_LT(grip, 2.0f);
  for (const Variant& v : Variants(GetParam())) {
    const RaceTrackChain& chain = v.chain;
    const int n = chain.GetInterfaceCount();
    int faults = 0;
    float top = 0.0f;
    // Stops after the interface where the fifth fault turns up, to keep the output short. The top
    // speed found is then partial, so the comparison after the loop may fail as well.
    for (int i = 0; i < n && faults < 5; ++i) {
      const TrackInterface& ti = *chain.GetInterface(i);
      for (int j = 0; j < ti.raceLineNodeCount(); ++j) {
        const RaceLineNode& node = *ti.GetRaceLineNode(j);
        top = std::max(top, node.speed());
        // Cornering limit v = sqrt(grip * g * radius), turned from m/s into km/h. Grip 1 on a 100
        // m radius gives 31.3 m/s, about 113 km/h. The 0.05 below absorbs rounding.
        const float holds = std::sqrt(grip * kG * Radius(chain, i, j)) * 3.6f;
        if (node.speed() > holds + 0.05f) {
          ++faults;
          ADD_FAILURE() << v.name << " interface " << i << " lane " << j << ": " << node.speed()
                        << " km/h on a radius that holds " << holds;
        }
        // The lane's next interface in its own direction of travel.
        const int next = node.reverse() ? i - 1 : i + 1;
        const float metres = Vector3::Distance(Lane(chain, i, j), Lane(chain, next, j));
        const float v0 = node.speed() / 3.6f,
                    v1 = chain.GetInterface(WrapIndex(next, n))->GetMatchingRaceLineNode(j)->speed() / 3.6f;
        // From v0² - v1² = 2 * a * d. Dropping from 100 to 90 km/h over 10 m needs (771.6 - 625) /
        // 20 = 7.3 m/s², within the 7.85 allowed. Where the lane speeds up the result is negative
        // and passes.
        const float braking = (v0 * v0 - v1 * v1) / (2.0f * metres);
        if (braking > 0.8f * kG + 0.05f) {
          ++faults;
          ADD_FAILURE() << v.name << " interface " << i << " lane " << j << ": braking " << braking / kG
                        << " g to the next interface";
        }
      }
    }
    EXPECT_FLOAT_EQ(top, chain._autopop_MaxSpeed) << v.name;
    // Every long straight (400 m bending less than a 1 km radius) reaches the top somewhere.
    for (int i = 0; i < n; ++i) {
      // Starting just after a bend measures a straight once, from its beginning, rather than again
      // from each interface along it.
      if (Radius(chain, i - 1, 0) > 1000.0f) continue;  // a straight starts after a bend
      float metres = 0.0f, fastest = 0.0f;
      int k = i;
      // The bound i + n ends the walk after one lap if no further bend is met.
      while (Radius(chain, k + 1, 0) > 1000.0f && k < i + n) {
        metres += Vector3::Distance(chain.GetInterface(WrapIndex(k, n))->position(),
                                    chain.GetInterface(WrapIndex(k + 1, n))->position());
        fastest = std::max(fastest, chain.GetInterface(WrapIndex(k + 1, n))->GetRaceLineNode(0)->speed());
        ++k;
      }
      // Shorter straights are skipped, as a car may not have room there to reach the top.
      if (metres >= 400.0f) {
        EXPECT_FLOAT_EQ(fastest, chain._autopop_MaxSpeed) << v.name << " straight after " << i;
      }
    }
  }
}

TEST_P(ShippedLaneSpeeds, LanesOfAnInterfaceLieAtLeastThreeMetresApart) {
  for (const Variant& v : Variants(GetParam()))
    for (int i = 0; i < v.chain.GetInterfaceCount(); ++i) {
      const TrackInterface& ti = *v.chain.GetInterface(i);
      // Starting b at a + 1 compares each pair once and never a node with itself.
      for (int a = 0; a < ti.raceLineNodeCount(); ++a)
        for (int b = a + 1; b < ti.raceLineNodeCount(); ++b)
          ASSERT_GE(Vector3::Distance(ti.GetRaceLineNode(a)->position(), ti.GetRaceLineNode(b)->position()), 3.0f)
              << v.name << " interface " << i;
    }
}

// Speed reached at the end interface by a car that starts at rest on the spawn interface and
// drives lane 0 flat out, slowing only as much as its own grip needs for the bends on the way.
float SpeedReached(const RaceTrackChain& chain, int from, int to, const VehicleTuning& car) {
  const int n = chain.GetInterfaceCount();
  std::vector<int> route;
  // Walks forward with wrapping, so `to` must be a valid index from 0 to n - 1 or the loop would
  // not end. A route may cross the start of the chain.
  for (int i = from; i != to; i = WrapIndex(i + 1, n)) route.push_back(i);
  route.push_back(to);
  // Fastest speed at each interface: the bend's limit, then eased back by the car's braking.
  std::vector<float> limit(route.size());
  for (size_t k = 0; k < route.size(); ++k) limit[k] = std::sqrt(car.grip * kG * Radius(chain, route[k], 0));
  // Braking is held to the smaller of what the brakes and the tyres can give, both in multiples of
  // g.
  const float brake = std::min(car.brakeDeceleration, car.grip) * kG;
  // Runs from the end backwards because each limit depends on the already eased one after it: v² =
  // next² + 2 * brake * distance. With 20 m/s next, 9.81 m/s² and 10 m between, the car may arrive
  // at 24.4 m/s. The k-- > 0 form visits index 0 without an unsigned wrap.
  for (size_t k = route.size() - 1; k-- > 0;) {
    const float metres = Vector3::Distance(Lane(chain, route[k], 0), Lane(chain, route[k + 1], 0));
    limit[k] = std::min(limit[k], std::sqrt(limit[k + 1] * limit[k + 1] + 2.0f * brake * metres));
  }
  Drivetrain drivetrain(car);
  float v = 0.0f;
  const float h = 0.005f;
  for (size_t k = 0; k + 1 < route.size(); ++k) {
    const Vector3 a = Lane(chain, route[k], 0), b = Lane(chain, route[k + 1], 0);
    // Rise over distance along the lane is the sine of the slope, so g times it is the pull of
    // gravity, positive when climbing.
    const float metres = Vector3::Distance(a, b), grade = (b.y - a.y) / metres;
    for (float done = 0.0f; done < metres;) {
      // The drive force cannot exceed what the tyres pass on, grip times weight.
      const float force = std::min(drivetrain.Update(v, 1.0f, 1, h), car.grip * car.mass * kG);
      // Drag grows with the square of speed; the second part is proportional to the load on the
      // wheels, weight plus downforce.
      const float resist = drivetrain.dragCoefficient() * v * v + 0.012f * (car.mass * kG + car.downforce * v * v);
      v += ((force - resist) / car.mass - kG * grade) * h;
      const float left = metres - done;
      // Recomputed from the distance left, so the car slows gradually and meets the next interface
      // at no more than its limit.
      v = std::min(v, std::sqrt(limit[k + 1] * limit[k + 1] + 2.0f * brake * left));
      done += v * h;
    }
  }
  return v * 3.6f;
}

TEST_P(ShippedLaneSpeeds, TopSpeedChallengesEndAfterAStraightWhereTheTargetIsReachable) {
  Records records;
  ASSERT_TRUE(records.result.ok());
  const std::vector<Variant> variants = Variants(GetParam());
  int checked = 0;
  for (const auto& challenge : records.result.records->challenges) {
    if (challenge->sceneName != GetParam() || challenge->type != ChallengeType::TOP_SPEED) continue;
    const Variant* variant = nullptr;
    for (const Variant& v : variants)
      if (v.name == challenge->trackManager) variant = &v;
    // A challenge that names a variant the scene does not have stops the test here, before the
    // pointer is used.
    ASSERT_NE(variant, nullptr) << challenge->name;
    const RaceTrackChain& chain = variant->chain;
    const int end = challenge->endChallengeInterface, n = chain.GetInterfaceCount();
    // The 700 m before the end, in the variant's direction, are one straight.
    float straight = 0.0f;
    // Walks backwards from the end until lane 0 bends. The index may go below zero, which the
    // wrapping handles, and the 2000 m cap ends the walk on a track without bends.
    for (int i = end; Radius(chain, i, 0) > 1000.0f && straight < 2000.0f; --i)
      straight += Vector3::Distance(chain.GetInterface(WrapIndex(i, n))->position(),
                                    chain.GetInterface(WrapIndex(i - 1, n))->position());
    EXPECT_GE(straight, 700.0f) << challenge->name << " ends at interface " << end;
    // Both the speed reached and the target score are in km/h, and the car is the one the
    // challenge itself assigns.
    const float reached =
        SpeedReached(chain, challenge->playerSpawnInterface, end, TuningForCar(challenge->carDefRef->ID));
    EXPECT_GE(reached, challenge->targetScore) << challenge->name;
    std::cout << challenge->name << ": reaches " << reached << " km/h, target " << challenge->targetScore
              << ", straight " << straight << " m\n";
    ++checked;
  }
  // Without this count, a circuit with no matching challenge would pass unchecked. The parameter
  // is turned into a string because == on two char pointers compares addresses.
  if (std::string(GetParam()) == "Race_Circuit") {
    EXPECT_GT(checked, 0);
  }
}

// Runs the three tests above for both scenes; each name must match a file in the tracks folder.
INSTANTIATE_TEST_SUITE_P(Tracks, ShippedLaneSpeeds, ::testing::Values("Race_Circuit", "Coast_Road_new"));

}  // namespace
}  // namespace kestrova

// The glTF loader: the shipped cars in the game's frame with the physics' box and wheels, the
// mirror from glTF's right-handed frame, and files that are damaged or reach outside themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/files.h"
#include "platform/models.h"
#include "platform/vehicle/car_factory.h"
#include "platform/vehicle/vehicle_tuning.h"

namespace kestrova {
namespace {

const char* const kCars[] = {"Q58", "RZ64", "MIRO", "Q17", "HL5", "DRN", "KB2"};

std::string ShippedModel(const std::string& car) {
  return std::string(KESTROVA_SOURCE_DATA_DIR) + "/models/" + car + ".glb";
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// One triangle (1,0,0) (0,1,0) (0,0,1), wound counter-clockwise seen from (1,1,1), in a
// self-contained glTF file; `accessor` and `extra` let a case spoil it.
std::string Triangle(const std::string& accessor = R"("count": 3)", const std::string& extra = "") {
  // Three float positions then three uint16 indices (0, 1, 2), base64.
  const std::string data = "AACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAAAAAAAAAAAAIA/AAABAAIAAAA=";
  return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
    "nodes": [{"name": "Piece", "mesh": 0, "translation": [2, 3, 4]}],
    "meshes": [{"name": "Piece", "primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
    "buffers": [{"byteLength": 44, "uri": "data:application/octet-stream;base64,)" +
         data + R"("}],
    "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "type": "VEC3", )" +
         accessor + R"(, "min": [0, 0, 0], "max": [1, 1, 1]},
                  {"bufferView": 1, "componentType": 5123, "type": "SCALAR", "count": 3}])" +
         extra + "}";
}

TEST(ModelFileTest, ShippedCarsCarryThePhysicsBoxAndWheels) {
  for (const char* car : kCars) {
    ModelResult r = LoadModelFile(ShippedModel(car));
    ASSERT_TRUE(r.model) << r.error;
    const Model& m = *r.model;
    const VehicleTuning tuning = TuningForCar(car);
    const Bounds box = ChassisBox(tuning);
    ASSERT_TRUE(m.collider) << car;
    EXPECT_EQ(m.collider->center, box.center) << car;
    EXPECT_EQ(m.collider->size(), box.size()) << car;
    for (const char* level : {"LOD0", "LOD1", "LOD2"}) {
      const int lod = m.Find(level);
      ASSERT_GE(lod, 0) << car << " " << level;
      for (const char* part : {"Body", "Glass", "Headlights", "RearLights", "Plates", "Mirrors", "Interior"})
        EXPECT_GE(m.Find(part, lod), 0) << car << " " << level << " has no " << part;
      // The front right wheel stands where the physics puts it (x right in the game's frame).
      const int wheel = m.Find("WheelFR", lod);
      ASSERT_GE(wheel, 0) << car;
      const Vector3 at = m.nodes[static_cast<std::size_t>(wheel)].position;
      EXPECT_FLOAT_EQ(at.x, tuning.trackWidth * 0.5f) << car;
      EXPECT_FLOAT_EQ(at.y, tuning.wheelRadius) << car;
      EXPECT_FLOAT_EQ(at.z, tuning.wheelBase * 0.5f) << car;
    }
    const ModelNode& body = m.nodes[static_cast<std::size_t>(m.Find("Body"))];
    ASSERT_EQ(body.primitives.size(), 1u);
    const Bounds b = body.primitives[0].mesh->bounds();
    // The body fits the box the car drives with, give or take its bumpers and mirrors.
    EXPECT_LT(b.size().x, box.size().x + 0.1f) << car;
    EXPECT_LT(b.size().z, box.size().z + 0.5f) << car;
    EXPECT_GT(b.size().z, box.size().z - 0.7f) << car;
  }
}

TEST(ModelFileTest, MirrorsIntoTheGameFrameAndKeepsFacesOutward) {
  ModelResult r = ParseModel(Bytes(Triangle()), "triangle.gltf");
  ASSERT_TRUE(r.model) << r.error;
  const ModelNode& n = r.model->nodes[0];
  EXPECT_EQ(n.position, (Vector3{-2, 3, 4}));
  ASSERT_EQ(n.primitives.size(), 1u);
  const Mesh& mesh = *n.primitives[0].mesh;
  ASSERT_EQ(mesh.triangleCount(), 1);
  EXPECT_EQ(mesh.vertices[0], (Vector3{-1, 0, 0}));
  // The game's front faces wind clockwise: their cross product points out, here to (-1, 1, 1).
  const Vector3 a = mesh.vertices[mesh.triangles[0]], b = mesh.vertices[mesh.triangles[1]],
                c = mesh.vertices[mesh.triangles[2]];
  EXPECT_GT(Vector3::Dot(Vector3::Cross(b - a, c - a), Vector3{-1, 1, 1}), 0);
  EXPECT_EQ(mesh.normals.size(), 3u);  // made when the file has none
  EXPECT_EQ(r.model->triangles, 1);
}

TEST(ModelFileTest, RefusesDamagedFilesWithTheirName) {
  const std::vector<std::uint8_t> shipped = Files::ReadAllBytes(ShippedModel("Q58")).bytes;
  ASSERT_GT(shipped.size(), 1000u);
  struct Case {
    const char* fault;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"not glTF at all", Bytes("hello")},
      {"a binary cut short", {shipped.begin(), shipped.begin() + 600}},
      {"an accessor longer than its buffer", Bytes(Triangle(R"("count": 3000)"))},
      {"an accessor past its view", Bytes(Triangle(R"("count": 3, "byteOffset": 32)"))},
      {"a buffer in another file",
       Bytes(R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 4, "uri": "../secret.bin"}]})")},
  };
  for (const Case& c : cases) {
    ModelResult r = ParseModel(c.bytes, "broken.glb");
    EXPECT_FALSE(r.model) << c.fault;
    EXPECT_NE(r.error.find("broken.glb"), std::string::npos) << c.fault << ": " << r.error;
  }
  ModelResult missing = LoadModelFile("/nonexistent/car.glb");
  EXPECT_FALSE(missing.model);
  EXPECT_NE(missing.error.find("/nonexistent/car.glb"), std::string::npos);
}

}  // namespace
}  // namespace kestrova

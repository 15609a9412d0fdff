#pragma once
// A perspective camera on its object's transform (looking along forward). Cameras draw in
// `depth` order, each into its viewport rectangle of the screen or into its target texture,
// showing the objects whose layer bit is set in `cullingMask`.

#include <cstdint>
#include <vector>

#include "platform/objects.h"
#include "platform/rendering/texture.h"

namespace kestrova {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
enum class RenderingPath { Forward, Deferred };

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Rect rect{0, 0, 1, 1};                    // viewport in fractions of the target, origin bottom left
  float depth = 0;                          // lower draws first
  std::uint32_t cullingMask = 0xffffffffu;  // bit n shows layer n
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  RenderTexturePtr targetTexture;  // null: the screen
  RenderingPath renderingPath = RenderingPath::Forward;

  void OnEnable() override;
  void OnDisable() override;

  // The enabled camera tagged "MainCamera" (the first one), or null.
  static Camera* main();
  // Enabled cameras in drawing order (depth, then creation).
  static std::vector<Camera*> allCameras();
  // The enabled cameras in the order they were enabled, without a copy.
  static const std::vector<Camera*>& enabledCameras();

  // Draws this camera once at the next frame's drawing even when it is disabled (a photo).
  void Render();
  // The live cameras asked to Render() since the last call.
  static std::vector<Camera*> TakeRenderRequests();

  // Size of what the camera draws into, in pixels (the target texture or the screen).
  Vector2 targetSize() const;
  Rect pixelRect() const;
  float aspect() const;
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix() const;
  // Screen points in pixels from the bottom left; z is the distance in front of the camera.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Ray ScreenPointToRay(Vector2 screen) const;

  bool ShowsLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer & 1u); }
};

}  // namespace kestrova

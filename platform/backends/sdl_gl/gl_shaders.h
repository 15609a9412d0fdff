#pragma once
// GLSL 3.30 sources of the built-in shaders.

#include <string>

namespace kestrova::shaders {

extern const char* const kSceneVertex;    // lit meshes, instanced model matrices
extern const char* const kSceneFragment;  // metallic-roughness: sun, shadows, reflections, fog, tone mapping
extern const char* const kDepthVertex;    // shadow map
extern const char* const kDepthFragment;
extern const char* const kSkyVertex;            // full-screen triangle
extern const char* const kSkyFragment;          // gradient along the view ray, clouds, sun
extern const char* const kEnvironmentFragment;  // one face of the sky's (or showroom's) cube map
extern const char* const kUiVertex;             // screen-space quads
extern const char* const kUiFragment;           // colour × texture or atlas coverage, clipped

// The scene fragment shader with the dissolve's discard compiled in (for materials that have
// one); kSceneFragment itself never discards.
std::string SceneFragmentWithDissolve();

}  // namespace kestrova::shaders

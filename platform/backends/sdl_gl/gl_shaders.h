#pragma once
// GLSL 3.30 sources of the built-in shaders.

namespace kestrova::shaders {

extern const char* const kSceneVertex;    // lit meshes, instanced model matrices
extern const char* const kSceneFragment;  // colour × texture × vertex colour, sun, shadows, fog, dissolve
extern const char* const kDepthVertex;    // shadow map
extern const char* const kDepthFragment;
extern const char* const kSkyVertex;    // full-screen triangle
extern const char* const kSkyFragment;  // gradient along the view ray
extern const char* const kUiVertex;     // screen-space quads
extern const char* const kUiFragment;   // colour × texture or atlas coverage, clipped

}  // namespace kestrova::shaders

/*
 * Holds the GLSL sources of the scene, shadow, sky, environment and interface programs. Sources
 * with shared pieces are joined as a head with the version line and uniforms, then shared
 * functions, then main, because GLSL wants a function declared before its use. The visible sky and
 * the environment map call the same SkyColour, so reflections match the background. Values arrive
 * by uniform name, so renaming one here means changing the matching Set call in the renderer or
 * the environment.
 */
#include "platform/backends/sdl_gl/gl_shaders.h"

// The pieces that several shaders share are joined into their sources once, at start-up.

namespace kestrova::shaders {

// The sky's colour along a direction, shared by the sky and the environment it lights.
const char* const kSkyColour = R"(
uniform vec4 uTop;
uniform vec4 uHorizon;
uniform vec4 uGround;
uniform vec3 uSunDirection;
uniform vec4 uSunColor;
uniform float uClouds;
float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float Noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(Hash(i), Hash(i + vec2(1, 0)), u.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), u.x), u.y);
}
vec3 SkyColour(vec3 dir) {
  float h = dir.y;
  vec3 sky = h >= 0.0 ? mix(uHorizon.rgb, uTop.rgb, pow(h, 0.6)) : mix(uHorizon.rgb, uGround.rgb, min(-h * 4.0, 1.0));
  float sun = pow(max(dot(dir, uSunDirection), 0.0), 400.0);
  sky += uSunColor.rgb * (sun + 0.25 * pow(max(dot(dir, uSunDirection), 0.0), 12.0));
  if (uClouds > 0.0 && h > 0.0) {
    // A cloud layer seen from below: noise on the plane the view ray meets, thinning to the horizon.
    vec2 p = dir.xz / (h + 0.08) * 1.6;
    float n = 0.5 * Noise(p) + 0.25 * Noise(p * 2.03 + 7.1) + 0.125 * Noise(p * 4.01 + 3.7);
    float cover = smoothstep(1.0 - uClouds, 1.25 - uClouds * 0.7, n / 0.875) * smoothstep(0.0, 0.25, h);
    vec3 lit = mix(vec3(0.78, 0.8, 0.84), vec3(1.0), 0.5 + 0.5 * max(dot(dir, uSunDirection), 0.0));
    sky = mix(sky, lit * (0.85 + 0.15 * n), cover * 0.9);
  }
  return sky;
}
)";

// Colours brighter than white keep some of their difference: a soft shoulder over the top
// fifth of the range, the rest unchanged, so that glints and lamps glow without clipping flat.
const char* const kToneMap = R"(
vec3 ToneMap(vec3 c) {
  const float knee = 0.8;
  vec3 over = max(c - knee, 0.0);
  return min(c, vec3(knee)) + (1.0 - knee) * (1.0 - exp(-over / (1.0 - knee)));
}
)";

// The model matrix is an instance attribute and fills locations 4 to 7, one column each. Waves
// take their phase from world x and z, so neighbouring surfaces meet without a step; the three
// swells add up to at most 1.95 times uWaves, or 0.195 m for 0.1. The height is moved before the
// light-space position and clip distance are computed, so both follow the moved surface.
// vLocalHeight stays in mesh space, which makes the dissolve edge follow the object.
const char* const kSceneVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uWaves;     // wave height in metres; 0 for a still surface
uniform float uWaveTime;  // seconds, moves the waves
uniform float uClipHeight;  // drawing a mirrored floor: nothing below it (with the clip plane on)
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vLight;
out float vLocalHeight;
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vNormal = mat3(aModel) * aNormal;
  vUv = aUv;
  if (uWaves > 0.0) {
    // Three swells crossing at angles; the normal follows their slopes.
    vec2 p = world.xz;
    float t = uWaveTime;
    vec3 k1 = vec3(0.045, 0.02, 1.1), k2 = vec3(-0.03, 0.06, 0.8), k3 = vec3(0.11, 0.09, 1.9);
    float a1 = dot(p, k1.xy) + t * k1.z, a2 = dot(p, k2.xy) + t * k2.z, a3 = dot(p, k3.xy) + t * k3.z;
    world.y += uWaves * (sin(a1) + 0.7 * sin(a2) + 0.25 * sin(a3));
    vec2 slope = uWaves * (k1.xy * cos(a1) + 0.7 * k2.xy * cos(a2) + 0.25 * k3.xy * cos(a3));
    vNormal = normalize(vec3(-slope.x, 1.0, -slope.y));
    vUv += vec2(t * 0.004, t * 0.002);
  }
  vWorld = world.xyz;
  vColor = aColor;
  vLight = uLightViewProjection * world;
  vLocalHeight = aPosition.y;
  gl_ClipDistance[0] = world.y - uClipHeight;
  gl_Position = uViewProjection * world;
}
)";

// Lit takes the light's clip coordinates from -1..1 to 0..1 and returns 1 (lit) outside the map,
// so areas beyond its reach are not darkened. Soft shadows average a 3 by 3 block: four lit
// lookups and five shadowed ones give 4/9, about 0.44. EnvironmentBrdf returns a factor and an
// offset for the base reflectance f0; a fully rough surface seen head-on gets about 0.45 and
// nearly 0.
const char* const kSceneHead = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vLight;
in float vLocalHeight;
uniform vec4 uColor;
uniform vec4 uEmission;
uniform float uGlow;
uniform float uSmoothness;
uniform float uMetallic;
uniform int uHasTexture;
uniform sampler2D uTexture;
uniform float uDissolveAmount;
uniform vec3 uSunDirection;   // towards the sun
uniform vec4 uSunColor;       // rgb × intensity
uniform vec4 uAmbient;
uniform vec3 uEye;
uniform int uShadows;         // 0 none, 1 hard, 2 soft
uniform float uShadowStrength;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform samplerCube uEnvironment;  // the sky (or the showroom) round the scene, mipmapped
uniform float uEnvironmentLevels;  // its mip levels: the roughest surfaces read the last
uniform float uReflection;         // how much of the mirrored picture this surface shows
uniform sampler2D uReflectionMap;  // the scene mirrored in the floor, the size of the view
uniform vec4 uViewport;            // the view's origin and size in pixels
uniform int uFog;             // 0 none, 1 linear, 2 exponential
uniform vec4 uFogColor;
uniform vec3 uFogParams;      // start, end, density
out vec4 fragColor;
const float PI = 3.14159265;

float Lit() {
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = 0.0015;
  if (uShadows == 1) return texture(uShadowMap, vec3(p.xy, p.z - bias));
  float sum = 0.0;
  for (int x = -1; x <= 1; ++x)
    for (int y = -1; y <= 1; ++y) sum += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel, p.z - bias));
  return sum / 9.0;
}

// The split-sum reflectance of a rough surface lit from every side (a fitted curve).
vec2 EnvironmentBrdf(float roughness, float nv) {
  const vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
  const vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
  vec4 r = roughness * c0 + c1;
  float a004 = min(r.x * r.x, exp2(-9.28 * nv)) * r.x + r.y;
  return vec2(-1.04, 1.04) * a004 + r.zw;
}
)";

// With DISSOLVE, an amount of 50 keeps the part up to local height 0.5. Surfaces facing away from
// the sun skip the shadow lookup. Roughness stops at 0.04 so that a2 stays above zero and the
// highlight remains finite. Diffuse light carries no division by PI, so the specular term is
// multiplied by PI to match. Gloss is 0 at smoothness 0.3, 0.5 at 0.5 and 1 from 0.7. Fog is mixed
// in before tone mapping: linear fog from 10 to 110 gives half fog at distance 60.
const char* const kSceneMain = R"(
void main() {
#ifdef DISSOLVE
  // Only this variant may discard: a shader that can discard loses the early depth test.
  if (vLocalHeight * 100.0 > uDissolveAmount) discard;
#endif
  vec4 base = uColor * vColor;
  if (uHasTexture == 1) base *= texture(uTexture, vUv);
  vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
  vec3 v = normalize(uEye - vWorld);
  float nl = max(dot(n, uSunDirection), 0.0);
  float nv = max(dot(n, v), 1e-3);
  float shadow = 1.0;
  if (uShadows > 0 && nl > 0.0) shadow = mix(1.0, Lit(), uShadowStrength);
  // Metallic-roughness: metals colour their reflections and have no diffuse light.
  float roughness = clamp(1.0 - uSmoothness, 0.04, 1.0);
  float a2 = roughness * roughness * roughness * roughness;
  vec3 f0 = mix(vec3(0.04), base.rgb, uMetallic);
  vec3 diffuse = base.rgb * (1.0 - uMetallic);
  vec3 h = normalize(v + uSunDirection);
  float nh = max(dot(n, h), 0.0), vh = max(dot(v, h), 0.0);
  float d = a2 / (PI * pow(nh * nh * (a2 - 1.0) + 1.0, 2.0));
  float visibility = 0.5 / (nl * sqrt(nv * nv * (1.0 - a2) + a2) + nv * sqrt(nl * nl * (1.0 - a2) + a2) + 1e-5);
  vec3 fresnel = f0 + (1.0 - f0) * pow(1.0 - vh, 5.0);
  vec3 specular = d * visibility * fresnel;
  vec3 rgb = diffuse * (uAmbient.rgb + uSunColor.rgb * nl * shadow) + uSunColor.rgb * PI * specular * nl * shadow;
  // Reflections of the environment. Rough surfaces already take their sky light from the
  // ambient term, so the reflection fades in with the gloss.
  vec3 r = reflect(-v, n);
  // A bias rather than an explicit level: rougher reads blurrier mips, and curved panels blur
  // a little more on their own.
  vec3 environment = texture(uEnvironment, r, roughness * uEnvironmentLevels).rgb;
  vec2 ab = EnvironmentBrdf(roughness, nv);
  float gloss = clamp((uSmoothness - 0.3) / 0.4, 0.0, 1.0);
  vec3 reflected = environment * (f0 * ab.x + ab.y) * gloss;
  if (uMetallic > 0.0) reflected *= mix(1.0, shadow, 0.5);
  rgb += reflected;
  if (uReflection > 0.0) {
    // A floor's mirror image lies where the floor shows on screen; a slight ripple by the normal.
    vec2 at = (gl_FragCoord.xy - uViewport.xy) / uViewport.zw + n.xz * 0.01;
    rgb += texture(uReflectionMap, at).rgb * uReflection * (0.6 + 0.4 * (1.0 - nv));
  }
  rgb += uEmission.rgb * uGlow;
  // Glass and other clear surfaces reflect more as the view grazes them.
  float alpha = base.a + (1.0 - base.a) * (ab.x * 0.04 + ab.y) * gloss;
  if (uFog > 0) {
    float dist = length(uEye - vWorld);
    float f = uFog == 1 ? clamp((uFogParams.y - dist) / max(uFogParams.y - uFogParams.x, 0.001), 0.0, 1.0)
                        : exp(-uFogParams.z * dist);
    rgb = mix(uFogColor.rgb, rgb, f);
  }
  fragColor = vec4(ToneMap(rgb), alpha);
}
)";

// The head must come first, as #version has to open a shader and SceneFragmentWithDissolve cuts
// exactly that line off the front.
const std::string kSceneSource = std::string(kSceneHead) + kToneMap + kSceneMain;

// Uses the scene shader's locations for position and model matrix, so the same vertex arrays and
// instance buffer serve the shadow pass.
const char* const kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 4) in mat4 aModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * aModel * vec4(aPosition, 1.0); }
)";

// Empty because the shadow framebuffer has no colour to write; the depth is stored without the
// shader's help.
const char* const kDepthFragment = R"(#version 330 core
void main() {}
)";

// Makes one triangle that covers the whole view without any vertex buffer: vertices 0, 1 and 2
// land on (-1,-1), (3,-1) and (-1,3), and the parts outside are clipped away. With z and w both 1,
// the depth after division is 1, the far plane, which the sky relies on to stay behind the scene.
const char* const kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyHead = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uEye;
out vec4 fragColor;
)";
// Takes the pixel's point on the far plane back into the world, divides by w to undo the
// perspective, and subtracts the eye to get the viewing direction.
const char* const kSkyMain = R"(
void main() {
  vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
  fragColor = vec4(ToneMap(SkyColour(normalize(far.xyz / far.w - uEye))), 1.0);
}
)";
const std::string kSkySource = std::string(kSkyHead) + kSkyColour + kToneMap + kSkyMain;

const char* const kEnvironmentHead = R"(#version 330 core
uniform int uFace;      // GL's cube face order: +x -x +y -y +z -z
uniform float uSize;    // texels a side
uniform int uShowroom;  // 1: the showroom's hall instead of the sky
out vec4 fragColor;
)";
const char* const kEnvironmentMain = R"(
// A dark hall with rows of soft light panels overhead and light strips along the walls.
vec3 Showroom(vec3 dir) {
  vec3 c = mix(vec3(0.035, 0.037, 0.042), vec3(0.12, 0.125, 0.14), clamp(dir.y * 0.5 + 0.5, 0.0, 1.0));
  if (dir.y > 0.12) {
    vec2 p = dir.xz / dir.y * 5.0;
    float px = abs(fract(p.x / 7.0) - 0.5), pz = abs(fract(p.y / 4.0 + 0.25) - 0.5);
    float panel = smoothstep(0.2, 0.14, px) * smoothstep(0.32, 0.24, pz);
    c += vec3(2.4, 2.35, 2.25) * panel * smoothstep(0.12, 0.35, dir.y);
  }
  c += vec3(1.2, 1.24, 1.3) * smoothstep(0.025, 0.0, abs(dir.y - 0.1));
  return c;
}
void main() {
  // The texel's direction by the cube map's own layout, so that a lookup along a world
  // direction finds what lies that way.
  vec2 st = gl_FragCoord.xy / uSize * 2.0 - 1.0;
  vec3 dir;
  if (uFace == 0) dir = vec3(1.0, -st.y, -st.x);
  else if (uFace == 1) dir = vec3(-1.0, -st.y, st.x);
  else if (uFace == 2) dir = vec3(st.x, 1.0, st.y);
  else if (uFace == 3) dir = vec3(st.x, -1.0, -st.y);
  else if (uFace == 4) dir = vec3(st.x, -st.y, 1.0);
  else dir = vec3(-st.x, -st.y, -1.0);
  dir = normalize(dir);
  fragColor = vec4(uShowroom == 1 ? Showroom(dir) : SkyColour(dir), 1.0);
}
)";
// Leaves ToneMap out: the scene shader tone maps its final colour, reflections included, so
// compressing here as well would dull bright highlights twice.
const std::string kEnvironmentSource = std::string(kEnvironmentHead) + kSkyColour + kEnvironmentMain;

// These pointers refer to the strings' own storage, so the strings must stay unmodified and
// outlive them. They are filled at start-up in the order written here, after the strings; code run
// by another file's static initialisation could still find them null.
const char* const kSceneFragment = kSceneSource.c_str();
const char* const kSkyFragment = kSkySource.c_str();
const char* const kEnvironmentFragment = kEnvironmentSource.c_str();

// Positions are pixels with y running up from the bottom left: on a 1280 by 720 screen, (640,360)
// becomes (0,0), the centre. The clip rectangle is interpolated like the rest, so the vertices of
// a triangle must carry the same one.
const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aCoverage;
layout(location = 4) in vec4 aClip;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out float vCoverage;
out vec4 vClip;
void main() {
  vUv = aUv;
  vColor = aColor;
  vCoverage = aCoverage;
  vClip = aClip;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Clipping per pixel lets quads with different clip rectangles share one draw call, which a
// scissor box would not. vClip holds the left, bottom, right and top edges in window pixels.
// Coverage above 0.5 treats the red channel as the opacity of a plain colour, as text needs;
// otherwise the texture is a picture tinted by the colour.
const char* const kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in float vCoverage;
in vec4 vClip;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  if (gl_FragCoord.x < vClip.x || gl_FragCoord.y < vClip.y || gl_FragCoord.x > vClip.z || gl_FragCoord.y > vClip.w) discard;
  vec4 t = texture(uTexture, vUv);
  fragColor = vCoverage > 0.5 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
}
)";

std::string SceneFragmentWithDissolve() {
  std::string source = kSceneFragment;
  const std::string version = "#version 330 core\n";
  // The define has to follow the version line, since GLSL allows no directive before #version. The
  // scene source must therefore begin with exactly these 18 characters; a different first line
  // would be cut in the wrong place.
  return version + "#define DISSOLVE\n" + source.substr(version.size());
}

}  // namespace kestrova::shaders

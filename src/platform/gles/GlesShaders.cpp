#include "platform/gles/GlesShaders.h"

#include <string>

namespace plat::shaders {

// Meshes, compiled in variants by #define (see LitSource): TEXTURED reads the material's image,
// SHADOWED reads the sun's shadow map. A software renderer runs both sides of a branch, so what a
// draw does not need is not in its program. The hemisphere, the rim and the emissive are per
// vertex: they vary slowly, and every pixel's work is paid for.
//
// Per-instance transform and tint (constant attributes for the merged stream, which is in world
// space already). Normals go through the inverse transpose of the transform,
// which for rotation times axis scale is the transform with each axis divided by its squared
// length.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aEmissive;
layout(location = 4) in vec2 aUv;
layout(location = 5) in vec4 aWorld0;
layout(location = 6) in vec4 aWorld1;
layout(location = 7) in vec4 aWorld2;
layout(location = 8) in vec4 aWorld3;
layout(location = 9) in vec4 aTint;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uNormalOffset;
uniform vec3 uToLight;
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uRimColor;
uniform vec3 uEye;
uniform float uTwoSided;
out vec4 vColor;
out vec3 vAmbient;
out vec3 vAdd;
out vec3 vNormal;
#ifdef TEXTURED
out vec2 vUv;
#endif
#ifdef SHADOWED
out vec3 vShadow;
#endif
void main() {
  mat4 world = mat4(aWorld0, aWorld1, aWorld2, aWorld3);
  vec4 p = world * vec4(aPosition, 1.0);
  mat3 m = mat3(world);
  vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
  vec3 n = normalize(m * (aNormal / max(s2, vec3(1e-12))));
  vec3 toEye = normalize(uEye - p.xyz);
  // The side a two-sided surface shows is the one facing the eye.
  vec3 seen = (uTwoSided > 0.5 && dot(n, toEye) < 0.0) ? -n : n;
  vColor = aColor * aTint;
  vAmbient = mix(uGroundColor, uSkyColor, seen.y * 0.5 + 0.5);
  float rim = smoothstep(0.55, 1.0, 1.0 - max(dot(seen, toEye), 0.0)) * (1.0 - abs(seen.y));
  vAdd = uRimColor * rim + aEmissive.rgb * aTint.a;
  vNormal = n;
#ifdef TEXTURED
  vUv = aUv;
#endif
#ifdef SHADOWED
  vShadow = (uShadowMatrix * vec4(p.xyz + n * uNormalOffset, 1.0)).xyz;
#endif
  gl_Position = uViewProj * p;
}
)";

// Daylight from the upper left with soft shadows, a sky-to-floor ambient that keeps shadows
// light, a faint rim on silhouettes, emissive on top; lit in linear light (images are sRGB
// textures, decoded by the sampler), written as sRGB.
const char* const kLitFragment = R"(
precision highp float;
precision highp sampler2DShadow;
in vec4 vColor;
in vec3 vAmbient;
in vec3 vAdd;
in vec3 vNormal;
uniform vec3 uToLight;
uniform vec3 uSunColor;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uImage;
#endif
#ifdef SHADOWED
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;  // the penumbra's radius in shadow-map uv

// Four taps of the hardware's 2 x 2 comparison on a square turned by one of four angles in a
// 2 x 2 pixel pattern: the penumbra reads as soft grain, not bands, and no trigonometry runs.
const vec2 kTaps[4] = vec2[4](vec2(-0.86, 0.29), vec2(0.29, 0.86), vec2(0.86, -0.29), vec2(-0.29, -0.86));
const vec4 kTurns[4] = vec4[4](vec4(1.0, 0.0, 0.0, 1.0), vec4(0.9239, 0.3827, -0.3827, 0.9239),
                               vec4(0.7071, 0.7071, -0.7071, 0.7071), vec4(0.3827, 0.9239, -0.9239, 0.3827));

// Outside the map is lit: it is fitted to what casts there.
float SunVisible(vec3 s) {
  // Chosen by arithmetic: an array indexed per pixel is a gather on a software renderer.
  vec2 f = vec2(ivec2(gl_FragCoord.xy) & 1);
  vec4 t = mix(mix(kTurns[0], kTurns[1], f.x), mix(kTurns[2], kTurns[3], f.x), f.y);
  mat2 spin = mat2(t.x, t.y, t.z, t.w) * uShadowTexel.x;
  float ref = min(s.z, 1.0);
  float lit = 0.0;
  for (int i = 0; i < 4; ++i) lit += texture(uShadowMap, vec3(s.xy + spin * kTaps[i], ref));
  vec2 inside = step(vec2(0.0), s.xy) * step(s.xy, vec2(1.0));
  return mix(1.0, lit * 0.25, inside.x * inside.y);
}
#endif
layout(location = 0) out vec4 oColor;

void main() {
  vec4 base = vColor;
#ifdef TEXTURED
  base *= texture(uImage, vUv);
#endif
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float sun = max(dot(n, uToLight), 0.0);
#ifdef SHADOWED
  sun *= SunVisible(vShadow);
#endif
  vec3 light = vAmbient + uSunColor * sun;
  vec3 c = base.rgb * light + vAdd;
  // x^(1/2.2) from three square roots, within half a level of 255 above black (one at black): a
  // software renderer's pow costs dozens of operations a channel.
  vec3 s1 = sqrt(clamp(c, 0.0, 1.0));
  vec3 s2 = sqrt(s1);
  oColor = vec4(0.80515457 * s1 + 0.27080316 * s2 - 0.07414865 * sqrt(s2), base.a);
}
)";

std::string LitSource(const char* body, bool textured, bool shadowed) {
  std::string s = "#version 300 es\n";
  if (textured) s += "#define TEXTURED 1\n";
  if (shadowed) s += "#define SHADOWED 1\n";
  return s + body;
}

const char* const kShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 5) in vec4 aWorld0;
layout(location = 6) in vec4 aWorld1;
layout(location = 7) in vec4 aWorld2;
layout(location = 8) in vec4 aWorld3;
uniform mat4 uLightViewProj;
void main() {
  gl_Position = uLightViewProj * (mat4(aWorld0, aWorld1, aWorld2, aWorld3) * vec4(aPosition, 1.0));
}
)";

const char* const kShadowFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Particles and trail segments: an image, or a soft round dot where there is none.
const char* const kBillboardVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aTextured;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
flat out float vTextured;
void main() {
  vUv = aUv;
  vColor = aColor;
  vTextured = aTextured;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* const kBillboardFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
flat in float vTextured;
uniform sampler2D uImage;
layout(location = 0) out vec4 oColor;
void main() {
  vec4 c = vColor;
  if (vTextured > 0.5) {
    c *= texture(uImage, vUv);
  } else {
    float r = clamp(length(vUv * 2.0 - 1.0), 0.0, 1.0);
    c.a *= (1.0 - r) * (1.0 - r);
  }
  if (c.a <= 0.002) discard;
  oColor = c;
}
)";

const char* const kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec4 aFill;
layout(location = 5) in vec4 aColor;
layout(location = 6) in vec4 aOutline;
layout(location = 7) in vec4 aClip;
uniform vec2 uToClip;  // 2 / target size
out vec2 vLocal;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vShape;
flat out vec4 vFill;
flat out vec4 vOutline;
flat out vec4 vClip;
void main() {
  vLocal = aLocal;
  vUv = aUv;
  vColor = aColor;
  vShape = aShape;
  vFill = aFill;
  vOutline = aOutline;
  vClip = aClip;
  gl_Position = vec4(aPosition * uToClip - 1.0, 0.0, 1.0);
}
)";

// Quads are a rounded box measured in pixels (antialiased by its distance, blurred for shadows)
// with an optional image and fill; glyphs read the distance atlas and draw an outline under the
// letter's body.
const char* const kUiFragment = R"(#version 300 es
precision highp float;
in vec2 vLocal;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vShape;
flat in vec4 vFill;
flat in vec4 vOutline;
flat in vec4 vClip;
uniform sampler2D uGlyphs;
uniform sampler2D uImage;
layout(location = 0) out vec4 oColor;

float RoundBox(vec2 p, vec2 halfSize, float r) {
  vec2 q = abs(p) - halfSize + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
  // Before any branch: the level of detail of the unclamped uv, as a texture of its own has it.
  vec2 uvDx = dFdx(vUv), uvDy = dFdy(vUv);
  int kind = int(vFill.x + 0.5);
  if (kind == 2) {
    float d = texture(uGlyphs, vLocal).r;
    float w = vShape.y;
    float body = smoothstep(0.50196 - w, 0.50196 + w, d);
    float rim = smoothstep(vShape.x - w, vShape.x + w, d);
    float ta = vColor.a * body;
    float oa = vOutline.a * rim * (1.0 - ta);
    float a = ta + oa;
    if (a <= 0.002) discard;
    oColor = vec4((vColor.rgb * ta + vOutline.rgb * oa) / a, a);
    return;
  }
  float dist = RoundBox(vLocal, vShape.xy, vShape.z);
  float a = 1.0 - smoothstep(-vShape.w, vShape.w, dist);
  int mode = int(vFill.y + 0.5);
  float amount = vFill.z;
  if (mode == 1) {
    a *= clamp(amount * 2.0 * vShape.x - (vLocal.x + vShape.x) + 0.5, 0.0, 1.0);
  } else if (mode == 2) {
    a *= clamp(amount * 2.0 * vShape.y - (vLocal.y + vShape.y) + 0.5, 0.0, 1.0);
  } else if (mode == 3) {
    float turn = atan(vLocal.x, vLocal.y);
    if (turn < 0.0) turn += 6.2831853;
    if (turn > amount * 6.2831853) a = 0.0;
  }
  vec4 c = vColor;
  // Images on a shared page stop at their own edge, as a clamped texture of their own does.
  if (kind == 1) c *= textureGrad(uImage, clamp(vUv, vClip.xy, vClip.zw), uvDx, uvDy);
  c.a *= a;
  if (c.a <= 0.002) discard;
  oColor = c;
}
)";

// The edge filter: one triangle over the target, reading the view drawn without multisampling.
// The brightness of the four diagonal neighbours gives the direction an edge runs in; the pixel
// becomes the mean of two samples along it, a little way each side, so a stair step turns into a
// ramp. Where there is no edge the two samples are the pixel itself. Brightness is the green of
// the stored (sRGB) values, close to what the eye sees of a step. A software renderer pays for
// every operation here on every pixel, so this is the short form: no search along the edge, no
// range test.
const char* const kEdgeVertex = R"(#version 300 es
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const kEdgeFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uView;
uniform vec2 uTexel;  // 1 / target size
uniform ivec2 uLast;  // target size - 1
layout(location = 0) out vec4 oColor;

float Luma(ivec2 p) { return texelFetch(uView, p, 0).g; }

void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 lo = max(p - 1, ivec2(0));
  ivec2 hi = min(p + 1, uLast);
  float nw = Luma(ivec2(lo.x, hi.y));
  float ne = Luma(hi);
  float sw = Luma(lo);
  float se = Luma(ivec2(hi.x, lo.y));
  vec2 dir = vec2((sw + se) - (nw + ne), (nw + sw) - (ne + se));
  // Scaled so that its shorter side is about one pixel, its longer at most 8 (a soft limit: a
  // hard clamp costs more here than the rest of the arithmetic); dark and faint steps move less.
  vec2 a = abs(dir);
  float scale = 1.0 / (min(a.x, a.y) + (a.x + a.y) * 0.125 + (nw + ne + sw + se) * (0.25 / 8.0) + 1.0 / 128.0);
  dir *= scale * (uTexel * (1.0 / 6.0));
  vec2 uv = gl_FragCoord.xy * uTexel;
  oColor = vec4(0.5 * (texture(uView, uv - dir).rgb + texture(uView, uv + dir).rgb), 1.0);
}
)";

}  // namespace plat::shaders

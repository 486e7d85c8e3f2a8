#include "platform/gles/GlesShaders.h"

namespace plat::shaders {

// Meshes: per-instance transform and tint (constant attributes for the merged stream, which is
// already in world space). Normals go through the inverse transpose of the transform, which for
// rotation times axis scale is the transform with each axis divided by its squared length.
const char* const kLitVertex = R"(#version 300 es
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
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vEmissive;
out vec2 vUv;
out vec3 vShadow;
void main() {
  mat4 world = mat4(aWorld0, aWorld1, aWorld2, aWorld3);
  vec4 p = world * vec4(aPosition, 1.0);
  mat3 m = mat3(world);
  vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
  vec3 n = normalize(m * (aNormal / max(s2, vec3(1e-12))));
  vWorld = p.xyz;
  vNormal = n;
  vColor = aColor * aTint;
  vEmissive = aEmissive.rgb * aTint.a;
  vUv = aUv;
  vShadow = (uShadowMatrix * vec4(p.xyz + n * uNormalOffset, 1.0)).xyz;
  gl_Position = uViewProj * p;
}
)";

// Daylight from the upper left with soft shadows, a sky-to-floor ambient that keeps shadows
// light, a faint rim on silhouettes, emissive on top; lit in linear light, written as sRGB.
const char* const kLitFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vEmissive;
in vec2 vUv;
in vec3 vShadow;
uniform vec3 uToLight;
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uRimColor;
uniform vec3 uEye;
uniform sampler2D uImage;
uniform float uUseImage;
uniform sampler2DShadow uShadowMap;
uniform float uShadowOn;
uniform vec2 uShadowTexel;  // the penumbra's radius in shadow-map uv
layout(location = 0) out vec4 oColor;

const vec2 kTaps[8] = vec2[8](vec2(-0.613, 0.617), vec2(0.170, -0.040), vec2(-0.299, -0.792), vec2(0.645, 0.493),
                              vec2(-0.651, -0.172), vec2(0.422, -0.541), vec2(-0.094, 0.929), vec2(0.941, -0.167));

// Eight taps on a disc turned by one of four angles in a 2 x 2 pixel pattern: the penumbra reads
// as soft grain, not bands, and no trigonometry runs per pixel.
const vec4 kTurns[4] = vec4[4](vec4(1.0, 0.0, 0.0, 1.0), vec4(0.7071, 0.7071, -0.7071, 0.7071),
                               vec4(0.3827, 0.9239, -0.9239, 0.3827), vec4(0.9239, -0.3827, 0.3827, 0.9239));

float SunVisible(vec3 s) {
  if (uShadowOn < 0.5 || s.x < 0.0 || s.y < 0.0 || s.x > 1.0 || s.y > 1.0) return 1.0;
  float ref = min(s.z, 1.0);
  ivec2 px = ivec2(gl_FragCoord.xy) & 1;
  vec4 t = kTurns[px.x + 2 * px.y];
  mat2 spin = mat2(t.x, t.y, t.z, t.w);
  float lit = 0.0;
  for (int i = 0; i < 8; ++i) lit += texture(uShadowMap, vec3(s.xy + spin * kTaps[i] * uShadowTexel, ref));
  return lit * 0.125;
}

void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec4 base = vColor;
  if (uUseImage > 0.5) {
    vec4 t = texture(uImage, vUv);
    base *= vec4(pow(t.rgb, vec3(2.2)), t.a);
  }
  float ndl = dot(n, uToLight);
  float sun = ndl > 0.0 ? ndl * SunVisible(vShadow) : 0.0;
  vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
  vec3 toEye = normalize(uEye - vWorld);
  float rim = smoothstep(0.55, 1.0, 1.0 - max(dot(n, toEye), 0.0)) * (1.0 - abs(n.y));
  vec3 c = base.rgb * (ambient + uSunColor * sun) + uRimColor * rim + vEmissive;
  oColor = vec4(pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2)), base.a);
}
)";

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
uniform vec2 uToClip;  // 2 / target size
out vec2 vLocal;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vShape;
flat out vec4 vFill;
flat out vec4 vOutline;
void main() {
  vLocal = aLocal;
  vUv = aUv;
  vColor = aColor;
  vShape = aShape;
  vFill = aFill;
  vOutline = aOutline;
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
uniform sampler2D uGlyphs;
uniform sampler2D uImage;
layout(location = 0) out vec4 oColor;

float RoundBox(vec2 p, vec2 halfSize, float r) {
  vec2 q = abs(p) - halfSize + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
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
  if (kind == 1) c *= texture(uImage, vUv);
  c.a *= a;
  if (c.a <= 0.002) discard;
  oColor = c;
}
)";

}  // namespace plat::shaders

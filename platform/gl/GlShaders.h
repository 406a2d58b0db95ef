/*
 * Shader sources as string constants, in vertex and fragment pairs that must agree on the names
 * and types passed between them. The depth pair renders from the light, and the lit pair compares
 * its own light-space depth with such a map, so both need the same uLightViewProjection. Sky and
 * blit share one vertex stage.
 */
#pragma once
// The renderer's shaders (GLSL 3.30 core).

namespace openride::gl::shaders {

// The model matrix, colour and emission arrive as vertex attributes: per
// instance for a static batch, or as constant attribute values (arrays off)
// for a single draw, so both paths run the same shader and give the same pixels.
inline constexpr const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;      // locations 3 to 6
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aEmission;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLightClip;
flat out vec4 vColor;
flat out vec3 vEmission;
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = normalize(transpose(inverse(mat3(aModel))) * aNormal);
  vUv = aUv;
  vLightClip = uLightViewProjection * world;
  vColor = aColor;
  vEmission = aEmission.rgb;
  gl_Position = uViewProjection * world;
}
)";

// Shadow dims only the sun's share, and a point outside the map counts as lit. The bias grows from
// 0.0008 facing the sun to 0.0025 edge-on, which keeps surfaces from shadowing themselves. Soft
// mode averages nine samples: three blocked give 6/9. Lamp fade is squared, so half the range
// leaves 0.25; fog at half of uFogEnd is 0.25 * 0.6 = 0.15. uPointCount must not exceed 8, the
// size of the arrays.
inline constexpr const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLightClip;
flat in vec4 vColor;
flat in vec3 vEmission;
uniform bool uHasTexture;
uniform sampler2D uTexture;
uniform vec3 uAmbient;
uniform bool uHasSun;
uniform vec3 uSunDirection;   // the way the light travels
uniform vec3 uSunColor;
uniform int uShadowMode;      // 0 none, 1 hard, 2 soft
uniform bool uReceiveShadows;
uniform sampler2D uShadowMap;
uniform int uPointCount;
uniform vec3 uPointPosition[8];
uniform vec3 uPointColor[8];
uniform float uPointRange[8];
uniform vec3 uEye;
uniform float uFogEnd;
uniform vec3 uFogColor;
out vec4 fragColor;

float shadowFactor(vec3 n) {
  if (uShadowMode == 0 || !uReceiveShadows) return 1.0;
  vec3 p = vLightClip.xyz / vLightClip.w * 0.5 + 0.5;
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
  float bias = max(0.0025 * (1.0 - dot(n, -uSunDirection)), 0.0008);
  if (uShadowMode == 1) return p.z - bias > texture(uShadowMap, p.xy).r ? 0.0 : 1.0;
  vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
  float lit = 0.0;
  for (int x = -1; x <= 1; ++x)
    for (int y = -1; y <= 1; ++y)
      lit += p.z - bias > texture(uShadowMap, p.xy + vec2(x, y) * texel).r ? 0.0 : 1.0;
  return lit / 9.0;
}

void main() {
  vec3 n = normalize(vNormal);
  vec4 base = vColor;
  if (uHasTexture) base *= texture(uTexture, vUv);
  vec3 light = uAmbient;
  if (uHasSun) light += uSunColor * max(dot(n, -uSunDirection), 0.0) * shadowFactor(n);
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPosition[i] - vWorld;
    float dist = length(d);
    float fade = clamp(1.0 - dist / uPointRange[i], 0.0, 1.0);
    light += uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * fade * fade;
  }
  vec3 c = base.rgb * light + vEmission;
  float fog = clamp(length(vWorld - uEye) / uFogEnd, 0.0, 1.0);
  c = mix(c, uFogColor, fog * fog * 0.6);
  fragColor = vec4(c, base.a);
}
)";

// Position and model matrix use the lit stage's locations, so one batch's vertex array serves both
// passes.
inline constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 aModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * aModel * vec4(aPosition, 1.0); }
)";

inline constexpr const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// Needs no vertex buffer: ids 0, 1 and 2 become (-1,-1), (3,-1) and (-1,3), one triangle covering
// the screen. With z equal to w its depth is 1.0, which a GL_LESS test against a buffer cleared to
// 1.0 rejects.
inline constexpr const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The gradient and the sun use the unturned view ray, so uRotation moves only the bands. The
// ground colour is full once dir.y falls to -0.25, and the bands reach full strength at 1/3.
inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uCameraForward;
uniform vec2 uTanHalf;     // tangent of half the field of view, across and up
uniform vec3 uSkyTint;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform float uRotation;   // radians about y
uniform float uExposure;
uniform vec3 uSunDirection;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(uCameraForward + uCameraRight * vNdc.x * uTanHalf.x + uCameraUp * vNdc.y * uTanHalf.y);
  float c = cos(uRotation), s = sin(uRotation);
  vec3 turned = vec3(c * dir.x - s * dir.z, dir.y, s * dir.x + c * dir.z);
  vec3 col = dir.y >= 0.0 ? mix(uHorizon, uSkyTint, pow(clamp(dir.y, 0.0, 1.0), 0.6))
                          : mix(uHorizon, uGround, clamp(-dir.y * 4.0, 0.0, 1.0));
  // Soft bands that turn with the sky's rotation.
  float band = 0.5 + 0.5 * sin(turned.x * 6.0 + turned.z * 3.0);
  col += vec3(0.04) * band * clamp(dir.y * 3.0, 0.0, 1.0);
  float sun = max(dot(dir, -uSunDirection), 0.0);
  col += vec3(1.0, 0.9, 0.7) * (pow(sun, 400.0) * 2.0 + pow(sun, 12.0) * 0.15);
  fragColor = vec4(col * uExposure, 1.0);
}
)";

// Offsets each corner along the camera's own axes, so the quad faces the view. Corners at plus and
// minus 0.5 make it aSize wide.
inline constexpr const char* kBillboardVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aSize;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vec3 p = aPosition + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * aSize;
  vCorner = aCorner;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

// Alpha falls linearly to zero at 0.5 from the centre, so the quad's square outline stays
// invisible; at 0.25 it is halved.
inline constexpr const char* kBillboardFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float r = length(vCorner) * 2.0;
  float a = clamp(1.0 - r, 0.0, 1.0);
  fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// Maps pixels to clip space with y pointing up: on a 1280 x 720 screen (0,0) becomes (-1,-1), the
// bottom left, and (640,360) the centre.
inline constexpr const char* kGuiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A white texel leaves vColor unchanged, so plain rectangles and pictures can share this shader.
inline constexpr const char* kGuiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// The blit fragment stage must therefore name its input vNdc.
inline constexpr const char* kBlitVertex = kSkyVertex;

// Turns -1..1 into texture coordinates 0..1 and forces alpha to 1, whatever the source holds.
inline constexpr const char* kBlitFragment = R"(#version 330 core
in vec2 vNdc;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uTexture, vNdc * 0.5 + 0.5).rgb, 1.0); }
)";

}  // namespace openride::gl::shaders

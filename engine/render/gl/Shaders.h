#pragma once
// Shader bodies (everything after the #version and precision lines).

namespace engine::shaders {

// Lit meshes with the directional light, ambient light and a shadow map.
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out vec4 vLightSpace;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv;
  vLightSpace = uLightViewProjection * world;
  gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* kLitFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
in vec4 vLightSpace;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform float uUseTexture;
uniform float uShadows;
uniform float uShadowStrength;
uniform vec3 uCameraPosition;
uniform vec3 uLightDirection;  // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uFill;
uniform vec2 uShadowTexel;
out vec4 fragColor;

float ShadowLight() {
  vec3 p = vLightSpace.xyz / vLightSpace.w * 0.5 + 0.5;
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
  float lit = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      lit += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, p.z - 0.0015));
  return lit / 9.0;
}

void main() {
  vec4 base = uColor;
  if (uUseTexture > 0.5) base *= texture(uTexture, vUv);
  vec3 n = normalize(vNormal);
  // Both sides of thin run-time meshes are lit as the side the camera sees.
  if (dot(n, uCameraPosition - vWorld) < 0.0) n = -n;
  float diffuse = max(dot(n, -uLightDirection), 0.0);
  float shadow = uShadows > 0.5 ? mix(1.0, ShadowLight(), uShadowStrength) : 1.0;
  vec3 ambient = uAmbient * (0.85 + 0.15 * n.y);
  float fill = uFill * max(dot(n, normalize(uCameraPosition - vWorld)), 0.0);
  vec3 light = ambient + uLightColor * (diffuse * shadow + fill);
  fragColor = vec4(min(base.rgb * light, vec3(1.0)), base.a);
}
)";

// Unlit meshes (far scenery): the colour as is, no light or shadow. A
// program of its own, as the software rasteriser runs both sides of a
// branch: in the lit program these pixels paid for the light and the nine
// shadow samples they never use.
inline constexpr const char* kUnlitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
out vec2 vUv;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vUv = aUv;
  gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* kUnlitFragment = R"(
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform float uUseTexture;
out vec4 fragColor;
void main() {
  vec4 base = uColor;
  if (uUseTexture > 0.5) base *= texture(uTexture, vUv);
  fragColor = base;
}
)";

// Depth only, for the shadow map.
inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * uModel * vec4(aPosition, 1.0); }
)";

inline constexpr const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Coloured, optionally textured triangles: particles, trails, labels, widgets.
// uRounded > 0 cuts rounded corners of that radius (pixels) from a quad of
// size uRectSize whose uv spans 0..1.
inline constexpr const char* kSpriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  vec4 c = vColor * texture(uTexture, vUv);
  if (c.a <= 0.002) discard;
  fragColor = c;
}
)";

}  // namespace engine::shaders

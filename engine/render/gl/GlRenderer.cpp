/*
 * Draws a world as a fixed series of passes: shadow map, opaque meshes, transparent meshes,
 * effects, widgets, then the particles that go over the widgets. The first Render builds the
 * programs and caches; a failure there turns the renderer off for good. Each frame, GatherMeshes
 * fills a sorted item list that the shadow and mesh passes read, while a GlFrame carries the
 * camera and tools to the rest. The passes rely on GL state left by earlier ones, such as the
 * depth mask and the bound program, so their order matters.
 */
#include "engine/render/gl/GlRenderer.h"

#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <optional>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/Shaders.h"
#include "engine/render/gl/EffectDrawer.h"
#include "engine/render/gl/GlMeshCache.h"
#include "engine/render/gl/WidgetDrawer.h"

namespace engine {

struct GlRendererState {
  bool ready = false;
  bool failed = false;
  bool gles = false;
  GlProgram lit, unlit, depth, sprite;
  std::unique_ptr<GlMeshCache> meshes;
  std::unique_ptr<GlTextureCache> textures;
  std::unique_ptr<SpriteBatch> batch;
  std::unique_ptr<TextRaster> text;
  std::unique_ptr<EffectDrawer> effects;
  std::unique_ptr<WidgetDrawer> widgets;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 2048;
  // Calls of the current or last frame; Render resets it and adds the batch's share at the end.
  long drawCalls = 0;

  // Valid for one frame only: the mesh pointer leads into the mesh cache and the renderer pointer
  // into the world, and neither is owned.
  struct Item {
    const GlMesh* mesh;
    glm::mat4 model;
    const MeshRenderer* renderer;
    float depth;
    bool transparent;
    // Let a pass skip the item, and the switch of program, when it has nothing of that kind.
    bool anyLit, anyUnlit;  // its sub-meshes' materials
  };
  std::vector<Item> items;

  struct LitUniforms {
    GLint model, normalMatrix, viewProjection, lightViewProjection, color, texture, shadowMap, useTexture, shadows,
        shadowStrength, cameraPosition, lightDirection, lightColor, ambient, shadowTexel, fill;
  } u{};
  struct UnlitUniforms {
    GLint model, viewProjection, color, texture, useTexture;
  } uu{};
  GLint depthModel = -1, depthLightVp = -1, spriteVp = -1, spriteTex = -1;
};

GlRenderer::GlRenderer() : s_(std::make_unique<GlRendererState>()) {}

GlRenderer::~GlRenderer() {
  // These two have no wrapper to free them. The programs and the mesh cache free theirs when s_
  // goes after this body, so the GL context must still be current.
  if (s_->shadowFbo) glDeleteFramebuffers(1, &s_->shadowFbo);
  if (s_->shadowTex) glDeleteTextures(1, &s_->shadowTex);
}

long GlRenderer::lastDrawCalls() const { return s_->drawCalls; }

namespace {

// Throws when a shader fails to build or the shadow framebuffer is incomplete. ready is set last,
// so it is true only after every step has succeeded.
void InitState(GlRendererState& s) {
  s.gles = !epoxy_is_desktop_gl();
  s.lit.Build("lit", shaders::kLitVertex, shaders::kLitFragment, s.gles);
  s.unlit.Build("unlit", shaders::kUnlitVertex, shaders::kUnlitFragment, s.gles);
  s.depth.Build("depth", shaders::kDepthVertex, shaders::kDepthFragment, s.gles);
  s.sprite.Build("sprite", shaders::kSpriteVertex, shaders::kSpriteFragment, s.gles);
  auto& u = s.u;
  const GlProgram& p = s.lit;
  // Filled by position: the names must stay in the order of LitUniforms' fields. All are GLint, so
  // the compiler would not notice a swap.
  u = {p.Uniform("uModel"), p.Uniform("uNormalMatrix"), p.Uniform("uViewProjection"),
       p.Uniform("uLightViewProjection"), p.Uniform("uColor"), p.Uniform("uTexture"), p.Uniform("uShadowMap"),
       p.Uniform("uUseTexture"), p.Uniform("uShadows"), p.Uniform("uShadowStrength"), p.Uniform("uCameraPosition"),
       p.Uniform("uLightDirection"), p.Uniform("uLightColor"), p.Uniform("uAmbient"), p.Uniform("uShadowTexel"),
       p.Uniform("uFill")};
  const GlProgram& q = s.unlit;
  s.uu = {q.Uniform("uModel"), q.Uniform("uViewProjection"), q.Uniform("uColor"), q.Uniform("uTexture"),
          q.Uniform("uUseTexture")};
  s.depthModel = s.depth.Uniform("uModel");
  s.depthLightVp = s.depth.Uniform("uLightViewProjection");
  s.spriteVp = s.sprite.Uniform("uViewProjection");
  s.spriteTex = s.sprite.Uniform("uTexture");

  glGenTextures(1, &s.shadowTex);
  glBindTexture(GL_TEXTURE_2D, s.shadowTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, s.shadowSize, s.shadowSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Makes a shadow sampler return the result of a depth comparison instead of the depth itself: 1
  // where the reference is no farther than the stored depth.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &s.shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s.shadowTex, 0);
  // The framebuffer has depth only, so colour output and reading are switched off. GLES 3.0 has
  // glDrawBuffers but not the singular call, hence the array form.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    throw std::runtime_error("the shadow framebuffer is incomplete");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  s.meshes = std::make_unique<GlMeshCache>();
  s.textures = std::make_unique<GlTextureCache>();
  s.batch = std::make_unique<SpriteBatch>();
  s.text = std::make_unique<TextRaster>();
  s.effects = std::make_unique<EffectDrawer>();
  s.widgets = std::make_unique<WidgetDrawer>();
  s.ready = true;
}

// World-space box of a mesh's bounds under a transform.
void GrowBounds(const glm::mat4& model, const Bounds& b, vec3& lo, vec3& hi) {
  // The bits of i choose the corner: 5 is max x, min y, max z. All eight are needed, as a rotation
  // can make any of them the extreme one. lo and hi are widened, never reset, so one box can
  // collect many meshes.
  for (int i = 0; i < 8; ++i) {
    const vec3 c((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z);
    const vec3 w = vec3(model * glm::vec4(c, 1));
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
}

// What the frame's light gives every lit surface.
struct SceneLight {
  const Light* light = nullptr;
  vec3 direction{0.f};
  Color color{1, 1, 1, 1};
  // These values light the scene when it has no active light.
  float intensity = 0.7f;
  Color ambient{0.5f, 0.52f, 0.58f, 1};
  bool shadows = false;
};

// The first enabled light, or a soft default from above.
SceneLight FindLight(World& world) {
  SceneLight l;
  for (const Light* candidate : world.Enabled<Light>())
    if (candidate->isActiveAndEnabled()) {
      l.light = candidate;
      break;
    }
  // The direction in which the light travels, so the default points downward.
  l.direction = l.light ? glm::normalize(l.light->transform().forward()) : glm::normalize(vec3(0.3f, -1, 0.4f));
  if (l.light) {
    l.color = l.light->color;
    l.intensity = l.light->intensity;
    l.ambient = l.light->ambientColor;
    l.shadows = l.light->shadows;
  }
  return l;
}

void ClearScreen(const Camera* cam, int w, int h) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  const Color bg = cam ? cam->backgroundColor : Color(0.1f, 0.1f, 0.12f, 1);
  glClearColor(bg.r, bg.g, bg.b, 1);
  // glClear obeys the depth mask; with writes off the old depth would stay.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void SetCamera(GlFrame& f, const Camera& cam) {
  f.viewProjection = cam.projectionMatrix() * cam.viewMatrix();
  const Transform& ct = cam.transform();
  f.cameraPosition = ct.position();
  f.cameraRight = ct.right();
  f.cameraUp = ct.up();
  f.cameraForward = ct.forward();
}

// Every visible mesh, with the world box of the shadow casters; the items
// are then ordered opaque first, near to far so hidden pixels are not
// shaded, then transparent from far to near. Returns where the opaque ones end.
size_t GatherMeshes(GlRendererState& s, World& world, const GlFrame& f, vec3& castersLo, vec3& castersHi) {
  s.items.clear();
  // An inside-out box, which the first caster turns the right way round. If it is still inverted
  // afterwards, Render knows that nothing casts.
  castersLo = vec3(1e30f);
  castersHi = vec3(-1e30f);
  for (MeshRenderer* r : world.Enabled<MeshRenderer>()) {
    if (!r->isActiveAndEnabled()) continue;
    const MeshHandle mesh = r->DrawnMesh();
    const GlMesh* gm = s.meshes->Get(mesh, f.frame);
    if (!gm) continue;
    const glm::mat4 model = r->transform().localToWorldMatrix();
    bool transparent = false;
    // One transparent material moves the whole item to the transparent group, its opaque
    // sub-meshes included, and keeps it out of the shadow map.
    for (auto& m : r->materials) transparent = transparent || (m && m->transparent());
    bool anyLit = false, anyUnlit = false;
    for (size_t sm = 0; sm < gm->subMeshes.size(); ++sm) {
      // A missing material counts as lit, the same choice DrawSubMeshes makes.
      const MaterialHandle mat = r->MaterialFor(static_cast<int>(sm));
      (mat && mat->unlit ? anyUnlit : anyLit) = true;
    }
    // Distance along the view direction to the object's origin, not to its nearest surface;
    // negative behind the camera.
    const float depth = glm::dot(vec3(model[3]) - f.cameraPosition, f.cameraForward);
    s.items.push_back({gm, model, r, depth, transparent, anyLit, anyUnlit});
    if (r->castShadows) GrowBounds(model, mesh->bounds(), castersLo, castersHi);
  }
  // Opaque items at 2 and 9 with transparent ones at 3 and 7 come out as 2, 9, 7, 3. Equal depths
  // keep the order in which they were gathered.
  std::stable_sort(s.items.begin(), s.items.end(), [](const auto& a, const auto& b) {
    if (a.transparent != b.transparent) return !a.transparent;
    return a.transparent ? a.depth > b.depth : a.depth < b.depth;
  });
  return size_t(std::find_if(s.items.begin(), s.items.end(), [](const auto& it) { return it.transparent; }) -
                s.items.begin());
}

// The light's view of the opaque casters into the shadow map. Returns the
// light's view-projection (identity when nothing casts).
glm::mat4 ShadowPass(GlRendererState& s, const vec3& lightDir, const vec3& lo, const vec3& hi, int w, int h) {
  const vec3 center = (lo + hi) * 0.5f;
  // Half the box's diagonal plus a margin, so even a box with no size gets an eye apart from its
  // centre. A 6 by 2 by 3 box has diagonal 7 and radius 4, which puts the eye 8 units back.
  const float radius = glm::length(hi - lo) * 0.5f + 0.5f;
  // lookAt needs an up vector that is not parallel to the view, so a nearly vertical light uses z.
  const vec3 up = std::abs(lightDir.y) > 0.99f ? vec3(0, 0, 1) : vec3(0, 1, 0);
  const glm::mat4 lightView = glm::lookAtLH(center - lightDir * radius * 2.f, center, up);
  vec3 llo(1e30f), lhi(-1e30f);
  // Fits the projection to the casters as the light sees them, which spends the map's texels on
  // them alone; the depth range gets one extra unit at each end.
  GrowBounds(lightView, Bounds{lo, hi}, llo, lhi);
  const glm::mat4 lightProj = glm::orthoLH_NO(llo.x, lhi.x, llo.y, lhi.y, llo.z - 1.f, lhi.z + 1.f);
  const glm::mat4 lightVp = lightProj * lightView;
  glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
  glViewport(0, 0, s.shadowSize, s.shadowSize);
  // Needs depth writes on, as ClearScreen left them.
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths slightly away from the light, so lit surfaces do not shadow
  // themselves through rounding.
  glPolygonOffset(2.f, 4.f);
  s.depth.Use();
  glUniformMatrix4fv(s.depthLightVp, 1, GL_FALSE, glm::value_ptr(lightVp));
  for (auto& it : s.items) {
    if (!it.renderer->castShadows || it.transparent) continue;
    glUniformMatrix4fv(s.depthModel, 1, GL_FALSE, glm::value_ptr(it.model));
    glBindVertexArray(it.mesh->vao);
    // first counts indices but GL wants a byte offset: index 36 becomes 144.
    for (auto& [first, count] : it.mesh->subMeshes)
      if (count) glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(first * sizeof(GLuint)));
    ++s.drawCalls;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  // Back to the window and its full size, which the later passes expect.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  return lightVp;
}

// Both mesh programs with what is the same for every mesh of the frame
// (a program keeps its uniforms while another is in use).
void SetMeshFrameUniforms(GlRendererState& s, const GlFrame& f, const SceneLight& l, const glm::mat4& lightVp,
                          bool shadowed) {
  s.unlit.Use();
  glUniformMatrix4fv(s.uu.viewProjection, 1, GL_FALSE, glm::value_ptr(f.viewProjection));
  glUniform1i(s.uu.texture, 0);
  s.lit.Use();
  auto& u = s.u;
  glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(f.viewProjection));
  glUniformMatrix4fv(u.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightVp));
  glUniform3fv(u.cameraPosition, 1, glm::value_ptr(f.cameraPosition));
  glUniform3fv(u.lightDirection, 1, glm::value_ptr(l.direction));
  // Intensity is folded into the colour, so the shader has no separate uniform for it.
  glUniform3f(u.lightColor, l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity);
  glUniform3f(u.ambient, l.ambient.r, l.ambient.g, l.ambient.b);
  glUniform1f(u.fill, l.light ? l.light->fill : 0.f);
  glUniform1f(u.shadows, shadowed ? 1.f : 0.f);
  glUniform1f(u.shadowStrength, l.light ? l.light->shadowStrength : 0.f);
  // The size of one shadow texel in texture coordinates, 1/2048 at the default size.
  glUniform2f(u.shadowTexel, 1.f / s.shadowSize, 1.f / s.shadowSize);
  glUniform1i(u.texture, 0);
  glUniform1i(u.shadowMap, 1);
  // The shadow map stays on unit 1 for the mesh passes. That unit is left active, which is why
  // DrawSubMeshes selects unit 0 before it binds a texture.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, s.shadowTex);
}

enum class Shading { Lit, Unlit };

// The sub-meshes of an item whose material has `shading`, one draw each,
// with that shading's program in use.
void DrawSubMeshes(GlRendererState& s, const GlFrame& f, const GlRendererState::Item& it, Shading shading) {
  const bool lit = shading == Shading::Lit;
  const GLint colorAt = lit ? s.u.color : s.uu.color, useTextureAt = lit ? s.u.useTexture : s.uu.useTexture;
  glUniformMatrix4fv(lit ? s.u.model : s.uu.model, 1, GL_FALSE, glm::value_ptr(it.model));
  if (lit) {
    // The inverse transpose keeps normals perpendicular under uneven scale: with x scaled by 2,
    // the normal (1, 1, 0) becomes (0.5, 1, 0), before any normalising.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(it.model)));
    glUniformMatrix3fv(s.u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
  }
  glBindVertexArray(it.mesh->vao);
  for (size_t sm = 0; sm < it.mesh->subMeshes.size(); ++sm) {
    const auto [first, count] = it.mesh->subMeshes[sm];
    if (!count) continue;
    const MaterialHandle mat = it.renderer->MaterialFor(static_cast<int>(sm));
    // Skips materials of the other kind: an unlit one gives true == true in the lit pass, a lit or
    // missing one false == false in the unlit pass.
    if ((mat && mat->unlit) == lit) continue;
    const Color c = mat ? mat->color : Color(1, 0, 1, 1);  // magenta: no material set
    glUniform4f(colorAt, c.r, c.g, c.b, c.a);
    const TextureHandle tex = mat ? mat->GetTexture() : nullptr;
    glUniform1f(useTextureAt, tex ? 1.f : 0.f);
    if (tex) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, s.textures->Get(tex, f.frame));
    }
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(first * sizeof(GLuint)));
    ++s.drawCalls;
  }
}

// Lit meshes near to far, then the unlit ones (mostly far scenery, so
// much of it is hidden by then and not shaded).
void OpaquePass(GlRendererState& s, const GlFrame& f, size_t opaqueEnd) {
  // The previous frame ended with the depth test off and blending on, so this pass sets all the
  // state it needs.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  s.lit.Use();
  for (size_t i = 0; i < opaqueEnd; ++i)
    if (s.items[i].anyLit) DrawSubMeshes(s, f, s.items[i], Shading::Lit);
  s.unlit.Use();
  for (size_t i = 0; i < opaqueEnd; ++i)
    if (s.items[i].anyUnlit) DrawSubMeshes(s, f, s.items[i], Shading::Unlit);
  glBindVertexArray(0);
}

// Blended over the opaque scene from far to near, tested against its
// depth, not writing it.
void TransparentPass(GlRendererState& s, const GlFrame& f, size_t opaqueEnd) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Writes stay off through the remaining passes; Render turns them on again at the end.
  glDepthMask(GL_FALSE);
  for (size_t i = opaqueEnd; i < s.items.size(); ++i) {
    const auto& it = s.items[i];
    // An item with both kinds draws twice, lit parts first. The program is chosen per item because
    // the far-to-near order must not be regrouped.
    if (it.anyLit) {
      s.lit.Use();
      DrawSubMeshes(s, f, it, Shading::Lit);
    }
    if (it.anyUnlit) {
      s.unlit.Use();
      DrawSubMeshes(s, f, it, Shading::Unlit);
    }
  }
  glBindVertexArray(0);
}

// Trails, particles and 3D labels, blended and depth-tested like the
// transparent meshes.
void EffectsPass(GlRendererState& s, GlFrame& f) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  s.sprite.Use();
  glUniformMatrix4fv(s.spriteVp, 1, GL_FALSE, glm::value_ptr(f.viewProjection));
  glUniform1i(s.spriteTex, 0);
  s.effects->Draw(f);
  // Quads still waiting must go out before the next pass changes the matrix, or they would be
  // drawn in the wrong space.
  s.batch->Flush();
}

// Widgets over everything, in screen pixels.
void WidgetPass(GlRendererState& s, GlFrame& f) {
  // Stays off for the particles drawn after the widgets too, so the scene cannot hide them.
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  s.sprite.Use();
  // The origin is the bottom left corner with y upward: in a 1280 by 720 window, (640, 360) lands
  // in the centre.
  const glm::mat4 screen = glm::ortho(0.f, float(f.width), 0.f, float(f.height), -1.f, 1.f);
  glUniformMatrix4fv(s.spriteVp, 1, GL_FALSE, glm::value_ptr(screen));
  glUniform1i(s.spriteTex, 0);
  s.widgets->Draw(f);
  s.batch->Flush();
}

// Particles meant to fly in front of the panels (confetti), in the world's
// view, after the widgets and with the sprite program still in use.
void OverUiEffectsPass(GlRendererState& s, GlFrame& f) {
  // Only the matrix changes; program, blending and texture unit carry over from WidgetPass.
  glUniformMatrix4fv(s.spriteVp, 1, GL_FALSE, glm::value_ptr(f.viewProjection));
  s.effects->Draw(f, true);
  s.batch->Flush();
}

}  // namespace

// The frame's passes, in the order they draw.
void GlRenderer::Render(World& world) {
  auto& s = *s_;
  if (s.failed) return;
#ifdef __SANITIZE_ADDRESS__
  // The driver sets itself up lazily in the first frames, with memory it
  // keeps for the process (see App).
  std::optional<__lsan::ScopedDisabler> driverWarmUp;
  if (frames_ < 3) driverWarmUp.emplace();
#endif
  // Set up on the first frame rather than in the constructor, so creating a renderer makes no GL
  // calls here.
  if (!s.ready) {
    try {
      InitState(s);
    } catch (const std::exception& e) {
      Log::Error(std::string("Renderer disabled: ") + e.what());
      s.failed = true;
      return;
    }
  }
  s.drawCalls = 0;
  // The batch's counter runs on across frames, so the frame's share is the difference: 120 before
  // and 134 after add 14.
  const long batchCallsBefore = s.batch->drawCalls();
  GlFrame f;
  f.world = &world;
  f.frame = frames_;
  f.width = screenWidth();
  f.height = screenHeight();
  f.sprite = &s.sprite;
  f.batch = s.batch.get();
  f.textures = s.textures.get();
  f.text = s.text.get();

  Camera* cam = Camera::main(world);
  ClearScreen(cam, f.width, f.height);
  if (cam) {
    SetCamera(f, *cam);
    const SceneLight light = FindLight(world);
    vec3 castersLo, castersHi;
    // Has to precede the shadow pass, which needs both the items and the casters' box.
    const size_t opaqueEnd = GatherMeshes(s, world, f, castersLo, castersHi);
    const bool shadowed = light.shadows && castersLo.x <= castersHi.x;
    const glm::mat4 lightVp =
        shadowed ? ShadowPass(s, light.direction, castersLo, castersHi, f.width, f.height) : glm::mat4(1.f);
    SetMeshFrameUniforms(s, f, light, lightVp, shadowed);
    OpaquePass(s, f, opaqueEnd);
    TransparentPass(s, f, opaqueEnd);
    EffectsPass(s, f);
  }
  // Runs without a camera as well, so the interface still shows over the plain background.
  WidgetPass(s, f);
  if (cam) OverUiEffectsPass(s, f);
  glDepthMask(GL_TRUE);

  s.drawCalls += s.batch->drawCalls() - batchCallsBefore;
  // Done after the drawing, because a sweep can free meshes that this frame's items point to. The
  // next frame clears the list before using it.
  if (f.frame % 300 == 0) {
    s.meshes->Sweep(f.frame);
    s.textures->Sweep(f.frame);
    s.text->Sweep(f.frame);
  }
  ++frames_;
}

// Reads the framebuffer bound at the time, which after Render is the window's. Returns false, with
// an error in the log, when the file cannot be written.
bool GlRenderer::SaveScreenshot(const std::filesystem::path& file) {
  const int w = screenWidth(), h = screenHeight();
  glFinish();
  std::vector<uint8_t> px(size_t(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // GL rows run bottom to top; PNG rows top to bottom.
  std::vector<uint8_t> flipped(px.size());
  // With 720 rows, output row 0 comes from GL row 719.
  for (int y = 0; y < h; ++y)
    std::copy_n(&px[size_t(h - 1 - y) * w * 4], size_t(w) * 4, &flipped[size_t(y) * w * 4]);
  // Blending also changes the stored alpha: half-transparent over opaque leaves 0.5 * 0.5 + 1 *
  // 0.5 = 0.75. Forcing 255 keeps the picture from being see-through.
  for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
  if (!stbi_write_png(file.string().c_str(), w, h, 4, flipped.data(), w * 4)) {
    Log::Error("Cannot write the screenshot " + file.string());
    return false;
  }
  Log::Info("Screenshot written to " + file.string());
  return true;
}

}  // namespace engine

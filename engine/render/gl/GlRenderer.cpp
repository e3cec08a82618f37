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
  GlProgram lit, depth, sprite;
  std::unique_ptr<GlMeshCache> meshes;
  std::unique_ptr<GlTextureCache> textures;
  std::unique_ptr<SpriteBatch> batch;
  std::unique_ptr<TextRaster> text;
  std::unique_ptr<EffectDrawer> effects;
  std::unique_ptr<WidgetDrawer> widgets;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 2048;
  long drawCalls = 0;

  struct Item {
    const GlMesh* mesh;
    glm::mat4 model;
    const MeshRenderer* renderer;
    float depth;
    bool transparent;
  };
  std::vector<Item> items;

  struct LitUniforms {
    GLint model, normalMatrix, viewProjection, lightViewProjection, color, texture, shadowMap, useTexture, unlit,
        shadows, shadowStrength, cameraPosition, lightDirection, lightColor, ambient, shadowTexel, fill;
  } u{};
  GLint depthModel = -1, depthLightVp = -1, spriteVp = -1, spriteTex = -1;
};

GlRenderer::GlRenderer() : s_(std::make_unique<GlRendererState>()) {}

GlRenderer::~GlRenderer() {
  if (s_->shadowFbo) glDeleteFramebuffers(1, &s_->shadowFbo);
  if (s_->shadowTex) glDeleteTextures(1, &s_->shadowTex);
}

long GlRenderer::lastDrawCalls() const { return s_->drawCalls; }

namespace {

void InitState(GlRendererState& s) {
  s.gles = !epoxy_is_desktop_gl();
  s.lit.Build("lit", shaders::kLitVertex, shaders::kLitFragment, s.gles);
  s.depth.Build("depth", shaders::kDepthVertex, shaders::kDepthFragment, s.gles);
  s.sprite.Build("sprite", shaders::kSpriteVertex, shaders::kSpriteFragment, s.gles);
  auto& u = s.u;
  const GlProgram& p = s.lit;
  u = {p.Uniform("uModel"), p.Uniform("uNormalMatrix"), p.Uniform("uViewProjection"),
       p.Uniform("uLightViewProjection"), p.Uniform("uColor"), p.Uniform("uTexture"), p.Uniform("uShadowMap"),
       p.Uniform("uUseTexture"), p.Uniform("uUnlit"), p.Uniform("uShadows"), p.Uniform("uShadowStrength"),
       p.Uniform("uCameraPosition"), p.Uniform("uLightDirection"), p.Uniform("uLightColor"),
       p.Uniform("uAmbient"), p.Uniform("uShadowTexel"), p.Uniform("uFill")};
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
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &s.shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s.shadowTex, 0);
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
  for (int i = 0; i < 8; ++i) {
    const vec3 c((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z);
    const vec3 w = vec3(model * glm::vec4(c, 1));
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
}

}  // namespace

void GlRenderer::Render(World& world) {
  auto& s = *s_;
  if (s.failed) return;
#ifdef __SANITIZE_ADDRESS__
  // The driver sets itself up lazily in the first frames, with memory it
  // keeps for the process (see App).
  std::optional<__lsan::ScopedDisabler> driverWarmUp;
  if (frames_ < 3) driverWarmUp.emplace();
#endif
  if (!s.ready) {
    try {
      InitState(s);
    } catch (const std::exception& e) {
      Log::Error(std::string("Renderer disabled: ") + e.what());
      s.failed = true;
      return;
    }
  }
  const long frame = frames_;
  const int w = screenWidth(), h = screenHeight();
  s.drawCalls = 0;
  const long batchCallsBefore = s.batch ? s.batch->drawCalls() : 0;

  Camera* cam = Camera::main(world);
  const Light* light = nullptr;
  for (const Light* l : world.Enabled<Light>())
    if (l->isActiveAndEnabled()) {
      light = l;
      break;
    }
  const vec3 lightDir = light ? glm::normalize(light->transform().forward()) : glm::normalize(vec3(0.3f, -1, 0.4f));
  const Color lightColor = light ? light->color : Color(1, 1, 1, 1);
  const float intensity = light ? light->intensity : 0.7f;
  const Color ambient = light ? light->ambientColor : Color(0.5f, 0.52f, 0.58f, 1);
  const bool shadows = light && light->shadows;

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  const Color bg = cam ? cam->backgroundColor : Color(0.1f, 0.1f, 0.12f, 1);
  glClearColor(bg.r, bg.g, bg.b, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  GlFrame f;
  f.world = &world;
  f.frame = frame;
  f.width = w;
  f.height = h;
  f.sprite = &s.sprite;
  f.batch = s.batch.get();
  f.textures = s.textures.get();
  f.text = s.text.get();

  if (cam) {
    const glm::mat4 view = cam->viewMatrix();
    const glm::mat4 viewProj = cam->projectionMatrix() * view;
    const Transform& ct = cam->transform();
    f.viewProjection = viewProj;
    f.cameraPosition = ct.position();
    f.cameraRight = ct.right();
    f.cameraUp = ct.up();
    f.cameraForward = ct.forward();

    // Gather what is drawn.
    s.items.clear();
    vec3 lo(1e30f), hi(-1e30f);
    for (MeshRenderer* r : world.Enabled<MeshRenderer>()) {
      if (!r->isActiveAndEnabled()) continue;
      const MeshHandle mesh = r->DrawnMesh();
      const GlMesh* gm = s.meshes->Get(mesh, frame);
      if (!gm) continue;
      const glm::mat4 model = r->transform().localToWorldMatrix();
      bool transparent = false;
      for (auto& m : r->materials) transparent = transparent || (m && m->transparent());
      const float depth = glm::dot(vec3(model[3]) - f.cameraPosition, f.cameraForward);
      s.items.push_back({gm, model, r, depth, transparent});
      if (r->castShadows) GrowBounds(model, mesh->bounds(), lo, hi);
    }

    // Shadow map over the casters, seen from the light.
    glm::mat4 lightVp(1.f);
    const bool haveShadow = shadows && lo.x <= hi.x;
    if (haveShadow) {
      const vec3 center = (lo + hi) * 0.5f;
      const float radius = glm::length(hi - lo) * 0.5f + 0.5f;
      const vec3 up = std::abs(lightDir.y) > 0.99f ? vec3(0, 0, 1) : vec3(0, 1, 0);
      const glm::mat4 lightView = glm::lookAtLH(center - lightDir * radius * 2.f, center, up);
      vec3 llo(1e30f), lhi(-1e30f);
      GrowBounds(lightView, Bounds{lo, hi}, llo, lhi);
      const glm::mat4 lightProj = glm::orthoLH_NO(llo.x, lhi.x, llo.y, lhi.y, llo.z - 1.f, lhi.z + 1.f);
      lightVp = lightProj * lightView;
      glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
      glViewport(0, 0, s.shadowSize, s.shadowSize);
      glClear(GL_DEPTH_BUFFER_BIT);
      glEnable(GL_DEPTH_TEST);
      glDisable(GL_BLEND);
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(2.f, 4.f);
      s.depth.Use();
      glUniformMatrix4fv(s.depthLightVp, 1, GL_FALSE, glm::value_ptr(lightVp));
      for (auto& it : s.items) {
        if (!it.renderer->castShadows || it.transparent) continue;
        glUniformMatrix4fv(s.depthModel, 1, GL_FALSE, glm::value_ptr(it.model));
        glBindVertexArray(it.mesh->vao);
        for (auto& [first, count] : it.mesh->subMeshes)
          if (count) glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(first * sizeof(GLuint)));
        ++s.drawCalls;
      }
      glDisable(GL_POLYGON_OFFSET_FILL);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, w, h);
    }

    // Lit meshes: opaque first, near to far so hidden pixels are not shaded,
    // then transparent from far to near.
    std::stable_sort(s.items.begin(), s.items.end(), [](const auto& a, const auto& b) {
      if (a.transparent != b.transparent) return !a.transparent;
      return a.transparent ? a.depth > b.depth : a.depth < b.depth;
    });
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    s.lit.Use();
    auto& u = s.u;
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(u.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightVp));
    glUniform3fv(u.cameraPosition, 1, glm::value_ptr(f.cameraPosition));
    glUniform3fv(u.lightDirection, 1, glm::value_ptr(lightDir));
    glUniform3f(u.lightColor, lightColor.r * intensity, lightColor.g * intensity, lightColor.b * intensity);
    glUniform3f(u.ambient, ambient.r, ambient.g, ambient.b);
    glUniform1f(u.fill, light ? light->fill : 0.f);
    glUniform1f(u.shadows, haveShadow ? 1.f : 0.f);
    glUniform1f(u.shadowStrength, light ? light->shadowStrength : 0.f);
    glUniform2f(u.shadowTexel, 1.f / s.shadowSize, 1.f / s.shadowSize);
    glUniform1i(u.texture, 0);
    glUniform1i(u.shadowMap, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, s.shadowTex);
    for (auto& it : s.items) {
      if (it.transparent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
      } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
      }
      glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(it.model));
      const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(it.model)));
      glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
      glBindVertexArray(it.mesh->vao);
      for (size_t sm = 0; sm < it.mesh->subMeshes.size(); ++sm) {
        const auto [first, count] = it.mesh->subMeshes[sm];
        if (!count) continue;
        const MaterialHandle mat = it.renderer->MaterialFor(static_cast<int>(sm));
        const Color c = mat ? mat->color : Color(1, 0, 1, 1);  // magenta: no material set
        glUniform4f(u.color, c.r, c.g, c.b, c.a);
        glUniform1f(u.unlit, mat && mat->unlit ? 1.f : 0.f);
        const TextureHandle tex = mat ? mat->GetTexture() : nullptr;
        glUniform1f(u.useTexture, tex ? 1.f : 0.f);
        if (tex) {
          glActiveTexture(GL_TEXTURE0);
          glBindTexture(GL_TEXTURE_2D, s.textures->Get(tex, frame));
        }
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(first * sizeof(GLuint)));
        ++s.drawCalls;
      }
    }
    glBindVertexArray(0);

    // Effects: blended, tested against the scene's depth, not writing it.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    s.sprite.Use();
    glUniformMatrix4fv(s.spriteVp, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1i(s.spriteTex, 0);
    s.effects->Draw(f);
    s.batch->Flush();
  }

  // Widgets over everything, in screen pixels.
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  s.sprite.Use();
  const glm::mat4 screen = glm::ortho(0.f, float(w), 0.f, float(h), -1.f, 1.f);
  glUniformMatrix4fv(s.spriteVp, 1, GL_FALSE, glm::value_ptr(screen));
  glUniform1i(s.spriteTex, 0);
  s.widgets->Draw(f);
  s.batch->Flush();
  if (cam) {
    // Effects meant to fly in front of the panels, in the world's view.
    glUniformMatrix4fv(s.spriteVp, 1, GL_FALSE, glm::value_ptr(f.viewProjection));
    s.effects->Draw(f, true);
    s.batch->Flush();
  }
  glDepthMask(GL_TRUE);

  s.drawCalls += s.batch->drawCalls() - batchCallsBefore;
  if (frame % 300 == 0) {
    s.meshes->Sweep(frame);
    s.textures->Sweep(frame);
    s.text->Sweep(frame);
  }
  ++frames_;
}

bool GlRenderer::SaveScreenshot(const std::filesystem::path& file) {
  const int w = screenWidth(), h = screenHeight();
  glFinish();
  std::vector<uint8_t> px(size_t(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // GL rows run bottom to top; PNG rows top to bottom.
  std::vector<uint8_t> flipped(px.size());
  for (int y = 0; y < h; ++y)
    std::copy_n(&px[size_t(h - 1 - y) * w * 4], size_t(w) * 4, &flipped[size_t(y) * w * 4]);
  for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
  if (!stbi_write_png(file.string().c_str(), w, h, 4, flipped.data(), w * 4)) {
    Log::Error("Cannot write the screenshot " + file.string());
    return false;
  }
  Log::Info("Screenshot written to " + file.string());
  return true;
}

}  // namespace engine

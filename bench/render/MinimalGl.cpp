// The yardstick for the renderer: a direct SDL2 + GL program with no engine
// around it, drawing what the demo scene draws (the same shapes and
// shaders, a shadow map, a trail, about 140 confetti quads, three labels
// and the panel's quads) with everything fixed in code. Only the shapes'
// vertex data comes from the engine's primitive builders, so both draw the
// same triangles. Prints the same report line as render_demo.
#include <SDL.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <random>
#include <string>
#include <time.h>
#include <vector>

#include "engine/render/Primitives.h"
#include "engine/render/ShaderSources.h"

namespace {

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Links one program from two shader bodies. The version and precision lines are put in front here,
// so a body must not carry its own #version; only the fragment stage gets the shadow sampler
// precision.
GLuint Program(const char* vs, const char* fs) {
  auto compile = [](GLenum kind, std::string src) {
    src = "#version 330 core\nprecision highp float;\nprecision highp int;\n" +
          std::string(kind == GL_FRAGMENT_SHADER ? "precision highp sampler2DShadow;\n" : "") + src;
    GLuint s = glCreateShader(kind);
    const char* t = src.c_str();
    glShaderSource(s, 1, &t, nullptr);
    glCompileShader(s);
    return s;
  };
  GLuint p = glCreateProgram();
  glAttachShader(p, compile(GL_VERTEX_SHADER, vs));
  glAttachShader(p, compile(GL_FRAGMENT_SHADER, fs));
  glLinkProgram(p);
  return p;
}

// count is the number of indices, not of vertices, as glDrawElements expects.
struct Shape {
  GLuint vao;
  GLsizei count;
  glm::vec3 bmin, bmax;
};

// Interleaves eight floats a vertex, 32 bytes: position at byte 0, normal at 12 and a zero texture
// coordinate at 24. One index reads both lists, so the mesh needs a normal for every vertex.
Shape Upload(const engine::Mesh& m) {
  std::vector<float> d;
  for (size_t i = 0; i < m.vertices().size(); ++i) {
    const auto& v = m.vertices()[i];
    const auto& n = m.normals()[i];
    d.insert(d.end(), {v.x, v.y, v.z, n.x, n.y, n.z, 0, 0});
  }
  // Copied to 32-bit indices to match both the 4 bytes an index in the upload and GL_UNSIGNED_INT
  // in the draw calls.
  std::vector<GLuint> idx(m.triangles().begin(), m.triangles().end());
  Shape s{};
  GLuint vbo, ibo;
  glGenVertexArrays(1, &s.vao);
  glGenBuffers(1, &vbo);
  glGenBuffers(1, &ibo);
  // Bound before the buffers because the vertex array records the index buffer and the attribute
  // layout; later draws bind nothing else.
  glBindVertexArray(s.vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, d.size() * 4, d.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, idx.size() * 4, idx.data(), GL_STATIC_DRAW);
  for (int a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, (void*)12);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, (void*)24);
  s.count = GLsizei(idx.size());
  const auto b = m.bounds();
  s.bmin = b.min;
  s.bmax = b.max;
  return s;
}

// color is 0xRRGGBB and yaw is in degrees about the vertical axis. shadow only decides whether the
// object goes into the shadow map; the lit pass draws it either way.
struct Object {
  int shape;  // 0 box, 1 cylinder, 2 capsule, 3 cone, 4 sphere
  glm::vec3 pos, scale;
  unsigned color;
  bool shadow;
  float yaw = 0;
};

glm::vec4 Rgb(unsigned c, float a = 1) { return {((c >> 16) & 255) / 255.f, ((c >> 8) & 255) / 255.f, (c & 255) / 255.f, a}; }

// Nine packed floats, 36 bytes. The attribute offsets 12 and 20 in main depend on this order of
// fields.
struct V {
  glm::vec3 p;
  glm::vec2 uv;
  glm::vec4 c;
};

// The corners go round the edge: a takes u0, the opposite corner c takes u1, and the triangles abc
// and acd share the diagonal between them.
void Quad(std::vector<V>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec2 u0, glm::vec2 u1, glm::vec4 col) {
  const V q[4] = {{a, u0, col}, {b, {u1.x, u0.y}, col}, {c, u1, col}, {d, {u0.x, u1.y}, col}};
  out.insert(out.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
}

void Rect2(std::vector<V>& out, float x0, float y0, float x1, float y1, glm::vec2 u0, glm::vec2 u1, glm::vec4 c) {
  Quad(out, {x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, u0, u1, c);
}

// Cuts the rectangle into nine patches. Each corner patch shows a quarter of the circle picture,
// and the others repeat its middle column or row, since us holds .5 twice. From x 40 to 500 with r
// 24 the cuts are 40, 64, 476 and 500. Keep r within half of either side, or the inner patches
// fold over.
void Rounded(std::vector<V>& out, float x0, float y0, float x1, float y1, float r, glm::vec4 c) {
  const float xs[4] = {x0, x0 + r, x1 - r, x1}, ys[4] = {y0, y0 + r, y1 - r, y1}, us[4] = {0, .5f, .5f, 1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) Rect2(out, xs[i], ys[j], xs[i + 1], ys[j + 1], {us[i], us[j]}, {us[i + 1], us[j + 1]}, c);
}

GLuint Texture(int w, int h, const void* rgba) {
  GLuint t;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // There are no mipmaps, and GL's default minifying filter expects them, so the texture would be
  // incomplete without this.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

struct Label {
  GLuint tex;
  int w, h;
};

// Draws the text in white so that the vertex colour can tint it. The rows are copied bottom first,
// because SDL stores the top row first while GL puts the first row at v = 0.
Label Text(TTF_Font* f, const char* s) {
  SDL_Surface* a = TTF_RenderUTF8_Blended(f, s, SDL_Color{255, 255, 255, 255});
  SDL_Surface* b = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_ABGR8888, 0);
  // The copy is tightly packed for the upload; the surface's own rows may be padded, hence pitch
  // on the reading side only.
  std::vector<uint8_t> px(size_t(b->w) * b->h * 4);
  for (int y = 0; y < b->h; ++y)
    std::memcpy(&px[size_t(y) * b->w * 4], (uint8_t*)b->pixels + size_t(b->h - 1 - y) * b->pitch, size_t(b->w) * 4);
  Label l{Texture(b->w, b->h, px.data()), b->w, b->h};
  SDL_FreeSurface(a);
  SDL_FreeSurface(b);
  return l;
}

}  // namespace

int main(int argc, char** argv) {
  const double start = Now();
  long frames = 300;
  double spawn = 0;
  int msaa = 0;           // samples a pixel of the window framebuffer, as the engine's --msaa
  long objectCount = 0;  // more objects than the benchmark scene's 14: small shapes in rows
  // Stops one short of the end so that an option always has a value after it. Unknown options are
  // passed over.
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--frames")) frames = std::atol(argv[i + 1]);
    if (!std::strcmp(argv[i], "--spawn-time")) spawn = std::atof(argv[i + 1]);
    if (!std::strcmp(argv[i], "--msaa")) msaa = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--objects")) objectCount = std::atol(argv[i + 1]);
  }
  const int W = 540, H = 960;
  SDL_Init(SDL_INIT_VIDEO);
  // Context attributes only take effect when set before the window and context are created.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, msaa > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, msaa);
  SDL_Window* win = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, W, H, SDL_WINDOW_OPENGL);
  if (!win) return 1;
  SDL_GLContext ctx = SDL_GL_CreateContext(win);
  // Swaps do not wait for the display, so the frame rate measures the drawing.
  SDL_GL_SetSwapInterval(0);
  TTF_Init();

  auto shader = [](std::string_view name) {
    for (const auto& s : engine::ShaderSources())
      if (s.name == name) return Program(s.vertexBody, s.fragmentBody);
    return GLuint(0);
  };
  const GLuint lit = shader("lit"), depth = shader("depth"), sprite = shader("sprite");
  // The order must match the numbers in Object::shape, which index this array.
  const Shape shapes[5] = {Upload(*engine::Primitives::Box()), Upload(*engine::Primitives::Cylinder()),
                           Upload(*engine::Primitives::Capsule()), Upload(*engine::Primitives::Cone()),
                           Upload(*engine::Primitives::Sphere())};
  std::vector<Object> objects = {
      {0, {0, -0.25f, 0}, {8.4f, 0.5f, 4.4f}, 0xf4c88a, false}, {0, {0, 0.005f, 0}, {0.08f, 0.01f, 4.4f}, 0xffffff, false},
      {0, {0, 3, 2.35f}, {8.4f, 6.5f, 0.3f}, 0xaad8f5, false},  {0, {-4.05f, 1.2f, 0}, {0.3f, 2.9f, 4.4f}, 0x7fb8e6, true},
      {0, {4.05f, 1.2f, 0}, {0.3f, 2.9f, 4.4f}, 0x7fb8e6, true}, {1, {3.45f, 1.6f, 0.6f}, {0.16f, 1.6f, 0.16f}, 0xf7f7f7, true},
      {0, {3.45f, 3.5f, 0.6f}, {0.12f, 1.1f, 1.4f}, 0xffffff, true}, {1, {2.9f, 3.2f, 0.6f}, {1, 0.06f, 1}, 0xff8a1f, true},
      {2, {-3, 0.95f, 0}, {0.9f, 0.95f, 0.9f}, 0x3b7ff5, true}, {2, {1.75f, 0.95f, 0}, {0.9f, 0.95f, 0.9f}, 0xef4444, true},
      {3, {-1.4f, 0.3f, -1.2f}, {0.45f, 0.6f, 0.45f}, 0xff9f1c, true}, {3, {0.3f, 0.3f, -1.4f}, {0.45f, 0.6f, 0.45f}, 0xff9f1c, true},
      {0, {-2.2f, 0.35f, 1.3f}, {0.7f, 0.7f, 0.7f}, 0xb07a48, true, 25}, {4, {-1.5f, 2.5f, -1}, {0.5f, 0.5f, 0.5f}, 0xffd23f, true}};

  // Extra objects go in front of the ball, which stays last (it moves).
  for (long k = long(objects.size()); k < objectCount; ++k) {
    // Counts the extras from 0, as the list starts with 14 objects. They fill rows of 25, ten rows
    // high, so positions repeat after 250. With i = 30 the shape is 2, x is -2.1 and y is 4.9.
    const long i = k - 14;
    const Object extra{int(i % 4), {-3.6f + 0.3f * float(i % 25), 4.6f + 0.3f * float(i / 25 % 10), 1.5f},
                       {0.22f, 0.22f, 0.22f}, 0x9aa7b8u + unsigned(i % 7) * 0x0a0a00u, true};
    objects.insert(objects.end() - 1, extra);
  }

  GLuint shadowTex, fbo;
  glGenTextures(1, &shadowTex);
  glBindTexture(GL_TEXTURE_2D, shadowTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 2048, 2048, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Makes a lookup through a shadow sampler return the result of a depth comparison instead of the
  // stored depth; linear filtering then softens the shadow's edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
  // The framebuffer has no colour attachment, so it must not name one to draw to, or it would be
  // incomplete.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  // Pictures: white, and a circle for round corners.
  std::vector<uint8_t> white(64, 255), circle(64 * 64 * 4, 255);
  // Alpha falls from 1 to 0 over one pixel around radius 31: distance 30.5 gives 1, 31 gives 0.5
  // and 31.5 gives 0. The colour stays white outside the circle, so filtering does not darken the
  // rim.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      circle[(y * 64 + x) * 4 + 3] = uint8_t(std::clamp(0.5f - (std::hypot(x + .5f - 32, y + .5f - 32) - 31), 0.f, 1.f) * 255);
  const GLuint whiteTex = Texture(4, 4, white.data()), circleTex = Texture(64, 64, circle.data());
  TTF_Font* f64 = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 64);
  TTF_Font* f35 = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 35);
  TTF_Font* f30 = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 30);
  const Label labels3d[3] = {Text(f64, "You"), Text(f64, "Rival"), Text(f64, "Hello")};
  const Label ui[3] = {Text(f64, "3 : 5"), Text(f30, "Space: confetti"), Text(f35, "Change")};

  GLuint svao, svbo;
  glGenVertexArrays(1, &svao);
  glGenBuffers(1, &svbo);
  glBindVertexArray(svao);
  glBindBuffer(GL_ARRAY_BUFFER, svbo);
  for (int a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), nullptr);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(V), (void*)12);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(V), (void*)20);
  // Uploads one batch, draws it with the current program and empties the vector for the next
  // caller. The texture goes to the active unit, which must be 0 here. An empty batch costs no GL
  // call.
  auto drawSprites = [&](std::vector<V>& v, GLuint tex) {
    if (v.empty()) return;
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindVertexArray(svao);
    glBindBuffer(GL_ARRAY_BUFFER, svbo);
    glBufferData(GL_ARRAY_BUFFER, v.size() * sizeof(V), v.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
    v.clear();
  };

  struct P {
    glm::vec3 p, v;
    float age, life, rot;
    glm::vec4 c;
  };
  std::vector<P> confetti;
  // The fixed seed repeats the same random sequence in each run, which keeps the load comparable.
  std::minstd_rand rng(1);
  std::uniform_real_distribution<float> u(-1, 1);
  const unsigned colors[5] = {0xff5d8f, 0xffd23f, 0x3bceac, 0x3b7ff5, 0xa66cff};
  glm::vec3 ball(-1.5f, 2.5f, -1), vel(3.2f, 0, 0);
  std::vector<glm::vec3> trail;
  std::vector<V> verts;

  const glm::vec3 eye(0, 3.4f, -13.5f);
  // Looks along +z, tilted 6 degrees down.
  const glm::vec3 fwd = glm::vec3(0, -std::sin(glm::radians(6.f)), std::cos(glm::radians(6.f)));
  const glm::mat4 view = glm::lookAtLH(eye, eye + fwd, glm::vec3(0, 1, 0));
  // The NO variant maps depth to -1..1, GL's clip range, and LH matches the left-handed view
  // above.
  const glm::mat4 vp = glm::perspectiveLH_NO(glm::radians(58.f), float(W) / H, 0.3f, 1000.f) * view;
  // Perpendicular to the view direction, about (0, 0.995, 0.105), so the trail and confetti built
  // on these two axes face the camera.
  const glm::vec3 right = glm::vec3(1, 0, 0), up = glm::cross(fwd, right);
  const glm::vec3 ld = glm::normalize(glm::vec3(-0.33f, -0.79f, 0.52f));
  double first = 0, t0 = 0;
  // A fixed step: a given frame shows the same moment however fast the program runs.
  const float dt = 1 / 60.f;
  for (long frame = 0; frame < frames; ++frame) {
    SDL_Event e;
    // Events are drained and dropped, so the queue does not grow.
    while (SDL_PollEvent(&e)) {
    }
    // The ball bounces, the confetti rains steadily, as in the benchmark scene.
    vel.y -= 9.81f * dt;
    ball += vel * dt;
    if (ball.y < 0.25f) ball.y = 0.25f, vel.y = 8.5f;
    if (std::abs(ball.x) > 2.4f) vel.x = -vel.x;
    objects.back().pos = ball;
    // The newest point is first; 27 points are 0.45 s of simulated path.
    trail.insert(trail.begin(), ball);
    if (trail.size() > 27) trail.pop_back();
    // Seven pieces every sixth frame are 70 a simulated second, and with a life of 2 s the number
    // settles near 140.
    for (int k = 0; k < (frame % 6 == 0 ? 7 : 0); ++k)
      confetti.push_back({{0, 5.5f, -0.5f}, glm::normalize(glm::vec3(u(rng), u(rng), u(rng)) + 0.01f) * 5.f, 0, 2, 0,
                          Rgb(colors[rng() % 5])});
    // Speed changes before position. The drag factor is 1 - 1.2 / 60 = 0.98 a step.
    for (auto& p : confetti) p.age += dt, p.v = (p.v + glm::vec3(0, -4.4f * dt, 0)) * (1 - 1.2f * dt), p.p += p.v * dt, p.rot += 3 * dt;
    std::erase_if(confetti, [](const P& p) { return p.age > p.life; });

    // Shadow map over the casters.
    glm::vec3 lo(1e9f), hi(-1e9f);
    // Each caster counts with its whole scale on either side. lo and hi start inside out, so the
    // first caster sets both.
    for (auto& o : objects)
      if (o.shadow) lo = glm::min(lo, o.pos - o.scale), hi = glm::max(hi, o.pos + o.scale);
    const glm::vec3 c = (lo + hi) * 0.5f;
    // Half the box's diagonal plus a margin gives a sphere that holds the casters from any light
    // direction. The light's eye stands 2r from the centre, so the sphere lies between depths r
    // and 3r, inside the 0 to 4r range below.
    const float r = glm::length(hi - lo) * 0.5f + 0.5f;
    const glm::mat4 lv = glm::lookAtLH(c - ld * r * 2.f, c, glm::vec3(0, 1, 0));
    const glm::mat4 lvp = glm::orthoLH_NO(-r, r, -r, r, 0.f, 4 * r) * lv;
    // Applied to a vertex from right to left: scale, then yaw, then position.
    auto model = [](const Object& o) {
      return glm::scale(glm::rotate(glm::translate(glm::mat4(1), o.pos), glm::radians(o.yaw), glm::vec3(0, 1, 0)), o.scale);
    };
    // Drawn before the lit pass, which samples this map. The viewport must match the map's size
    // here and the window's size afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, 2048, 2048);
    glClear(GL_DEPTH_BUFFER_BIT);
    // The panel switched the depth test off at the end of the previous frame.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glUseProgram(depth);
    glUniformMatrix4fv(glGetUniformLocation(depth, "uLightViewProjection"), 1, GL_FALSE, glm::value_ptr(lvp));
    for (auto& o : objects) {
      if (!o.shadow) continue;
      glUniformMatrix4fv(glGetUniformLocation(depth, "uModel"), 1, GL_FALSE, glm::value_ptr(model(o)));
      glBindVertexArray(shapes[o.shape].vao);
      glDrawElements(GL_TRIANGLES, shapes[o.shape].count, GL_UNSIGNED_INT, nullptr);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, W, H);
    glClearColor(0.75f, 0.9f, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(lit);
    auto U = [&](const char* n) { return glGetUniformLocation(lit, n); };
    glUniformMatrix4fv(U("uViewProjection"), 1, GL_FALSE, glm::value_ptr(vp));
    glUniformMatrix4fv(U("uLightViewProjection"), 1, GL_FALSE, glm::value_ptr(lvp));
    glUniform3fv(U("uCameraPosition"), 1, glm::value_ptr(eye));
    glUniform3fv(U("uLightDirection"), 1, glm::value_ptr(ld));
    glUniform3f(U("uLightColor"), 0.62f, 0.6f, 0.57f);
    glUniform3f(U("uAmbient"), 0.65f, 0.68f, 0.75f);
    glUniform1f(U("uShadows"), 1);
    glUniform1f(U("uShadowStrength"), 0.5f);
    // The size of one texel in the 2048 map; it changes together with the texture and the
    // viewport.
    glUniform2f(U("uShadowTexel"), 1 / 2048.f, 1 / 2048.f);
    glUniform1i(U("uShadowMap"), 1);
    // The shadow map stays on unit 1. Going back to unit 0 keeps the sprite textures from
    // replacing it.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glActiveTexture(GL_TEXTURE0);
    for (auto& o : objects) {
      const glm::mat4 m = model(o);
      glUniformMatrix4fv(U("uModel"), 1, GL_FALSE, glm::value_ptr(m));
      // The inverse transpose keeps normals perpendicular under uneven scales such as the floor's
      // 8.4 by 0.5 by 4.4.
      const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
      glUniformMatrix3fv(U("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(nm));
      const glm::vec4 col = Rgb(o.color);
      glUniform4fv(U("uColor"), 1, glm::value_ptr(col));
      glBindVertexArray(shapes[o.shape].vao);
      glDrawElements(GL_TRIANGLES, shapes[o.shape].count, GL_UNSIGNED_INT, nullptr);
    }
    // Trail, confetti, labels.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Sprites are still hidden by the solid objects drawn before them, but write no depth, so they
    // do not cut holes in each other.
    glDepthMask(GL_FALSE);
    glUseProgram(sprite);
    glUniformMatrix4fv(glGetUniformLocation(sprite, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(vp));
    // Joins neighbouring points, so a single point draws nothing. Width and opacity shrink with
    // age: of 27 points, the last segment has an alpha of 1/27.
    for (size_t i = 1; i < trail.size(); ++i) {
      const float w0 = 0.19f * (1 - float(i - 1) / trail.size()), w1 = 0.19f * (1 - float(i) / trail.size());
      Quad(verts, trail[i - 1] + up * w0, trail[i - 1] - up * w0, trail[i] - up * w1, trail[i] + up * w1, {0, 0}, {1, 1},
           glm::vec4(1, 0.7f, 0.2f, 1 - float(i) / trail.size()));
    }
    for (auto& p : confetti) {
      // The cosine of the age narrows the piece to nothing and mirrors it again, which looks like
      // tumbling while rot turns it in the view plane.
      const glm::vec3 x = (right * std::cos(p.rot) + up * std::sin(p.rot)) * 0.05f * std::cos(p.age * 6);
      const glm::vec3 y = (-right * std::sin(p.rot) + up * std::cos(p.rot)) * 0.1f;
      Quad(verts, p.p - x - y, p.p + x - y, p.p + x + y, p.p - x + y, {0, 0}, {1, 1}, p.c);
    }
    // Trail and confetti share the plain white picture, so one draw call covers both.
    drawSprites(verts, whiteTex);
    const glm::vec3 at[3] = {{-3, 2.4f, 0}, {1.75f, 2.4f, 0}, {0, 5.6f, 0.6f}};
    for (int i = 0; i < 3; ++i) {
      // 75 pixels of text become 0.55 units, or 1.1 for the third label; w and h are half sizes.
      const float s = (i == 2 ? 1.1f : 0.55f) / 75.f, w = labels3d[i].w * s / 2, h = labels3d[i].h * s / 2;
      Quad(verts, at[i] + glm::vec3(-w, -h, 0), at[i] + glm::vec3(w, -h, 0), at[i] + glm::vec3(w, h, 0),
           at[i] + glm::vec3(-w, h, 0), {0, 0}, {1, 1}, glm::vec4(1));
      drawSprites(verts, labels3d[i].tex);
    }
    // The panel, in pixels.
    glDisable(GL_DEPTH_TEST);
    // One unit is one pixel with the origin at the lower left, so y = 880 is near the top.
    const glm::mat4 px = glm::ortho(0.f, float(W), 0.f, float(H), -1.f, 1.f);
    glUniformMatrix4fv(glGetUniformLocation(sprite, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(px));
    // Listed back to front: within one draw call, later quads blend over earlier ones.
    Rounded(verts, 110, 813, 430, 835, 11, glm::vec4(1, 1, 1, 0.6f));
    Rounded(verts, 113, 816, 305, 832, 8, Rgb(0x3bceac));
    Rounded(verts, 40, 35, 500, 235, 24, glm::vec4(1, 1, 1, 0.91f));
    Rounded(verts, 130, 60, 410, 140, 20, Rgb(0x2f80ed));
    drawSprites(verts, circleTex);
    const float ux[3] = {270, 270, 270}, uy[3] = {880, 190, 100};
    for (int i = 0; i < 3; ++i) {
      Rect2(verts, ux[i] - ui[i].w / 2.f, uy[i] - ui[i].h / 2.f, ux[i] + ui[i].w / 2.f, uy[i] + ui[i].h / 2.f, {0, 0},
            {1, 1}, glm::vec4(1));
      drawSprites(verts, ui[i].tex);
    }
    // glClear obeys the depth mask, so without this the next frame's shadow map would not be
    // cleared.
    glDepthMask(GL_TRUE);
    SDL_GL_SwapWindow(win);
    // Taken after the first swap; the rate below therefore counts only the other frames - 1.
    if (frame == 0) first = Now(), t0 = first;
  }
  const double t1 = Now();
  // There is no meshes= field, so RenderBench keeps the object count it already read from the
  // engine's warm-up run.
  std::printf("first_frame_ms=%.1f fps=%.1f frames=%ld\n", (first - (spawn > 0 ? spawn : start)) * 1000,
              (frames - 1) / (t1 - t0), frames);
  SDL_GL_DeleteContext(ctx);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}

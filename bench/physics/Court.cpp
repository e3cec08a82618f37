#include "bench/physics/Court.h"

#include <string>

namespace court {

namespace {

void AddRig(std::vector<Body>& out, float x) {
  const int hips = static_cast<int>(out.size());
  auto part = [&](const char* name, Shape s, vec3 size, vec3 at, float mass, int connected, vec3 anchor,
                  float spring, float damper) {
    Body b{name, s, size, {x + at.x, at.y, at.z}, mass};
    b.connectedTo = connected;
    b.anchor = anchor;
    b.spring = spring;
    b.damper = damper;
    out.push_back(b);
    return static_cast<int>(out.size()) - 1;
  };
  part("Hips", Shape::Box, {0.32f, 0.2f, 0.2f}, {0, 1.0f, 0}, 3, -1, {}, 0, 0);
  const int spine = part("Spine", Shape::Box, {0.34f, 0.4f, 0.2f}, {0, 1.32f, 0}, 3, hips, {0, -0.2f, 0}, 25, 0.5f);
  part("Head", Shape::Sphere, {0.12f, 0, 0}, {0, 1.66f, 0}, 1, spine, {0, -0.12f, 0}, 25, 0.5f);
  for (float side : {1.f, -1.f}) {
    const int arm = part("Arm", Shape::CapsuleX, {0.05f, 0.3f, 0}, {side * 0.35f, 1.45f, 0}, 1, spine,
                         {-side * 0.15f, 0, 0}, 25, 0.5f);
    part("ForeArm", Shape::CapsuleX, {0.045f, 0.28f, 0}, {side * 0.66f, 1.45f, 0}, 0.7f, arm,
         {-side * 0.14f, 0, 0}, 25, 0.5f);
  }
  for (float side : {1.f, -1.f}) {
    const int up = part("UpLeg", Shape::CapsuleY, {0.07f, 0.42f, 0}, {side * 0.1f, 0.68f, 0}, 2, hips,
                        {0, 0.21f, 0}, 40, 1);
    part("Leg", Shape::CapsuleY, {0.06f, 0.44f, 0}, {side * 0.1f, 0.24f, 0}, 1.5f, up, {0, 0.22f, 0}, 40, 1);
  }
}

}  // namespace

std::vector<Body> Describe(bool rigs) {
  std::vector<Body> out;
  auto wall = [&](const char* name, vec3 size, vec3 at) {
    Body b{name, Shape::Box, size, at};
    b.layer = kGroundLayer;
    out.push_back(b);
  };
  wall("Floor", {20, 1, 4}, {0, -0.5f, 0});
  wall("LeftWall", {0.5f, 10, 4}, {-9.75f, 5, 0});
  wall("RightWall", {0.5f, 10, 4}, {9.75f, 5, 0});
  wall("Ceiling", {20, 0.5f, 4}, {0, 10.25f, 0});
  wall("LeftPlatform", {3, 0.3f, 4}, {-6, 2.5f, 0});
  wall("RightPlatform", {3, 0.3f, 4}, {6, 2.5f, 0});
  wall("Shelf", {2, 0.3f, 4}, {3, 5, 0});
  Body goal{"Goal", Shape::Box, {1.6f, 0.6f, 2}, {0, 3, 0}};
  goal.trigger = true;
  out.push_back(goal);
  for (float x : {-2.5f, 2.5f}) {
    Body c{"Character", Shape::CapsuleY, {0.3f, 1.8f, 0}, {x, 0.9f, 0}, 60};
    c.upright = true;
    out.push_back(c);
  }
  for (float x : {-1.f, 1.f}) {
    Body ball{"Ball", Shape::Sphere, {0.25f, 0, 0}, {x, 4 + x, 0}, 1};
    ball.bounciness = 0.8f;
    out.push_back(ball);
  }
  if (rigs) {
    AddRig(out, -5.5f);
    AddRig(out, 5.5f);
  }
  return out;
}

std::vector<Push> PushesAt(const std::vector<Body>& bodies, long step) {
  std::vector<Push> out;
  if (step % 50 != 0) return out;
  const float turn = (step / 50) % 2 ? 1.f : -1.f;
  for (int i = 0; i < static_cast<int>(bodies.size()); ++i) {
    const std::string name = bodies[i].name;
    if (name == "Ball") out.push_back({i, {turn * 6, 7, 0}, {}});
    if (name == "Character") out.push_back({i, {}, {turn * 60, 150, 0}});
    if (name == "Hips") out.push_back({i, {}, {turn * 6, 25, 0}});
  }
  return out;
}

}  // namespace court

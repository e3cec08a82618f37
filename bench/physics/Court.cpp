/*
 * Lays out the court as a flat list of bodies and works out which of them are pushed at a given
 * step. Joints and pushes refer to bodies by their index in that list, so its order matters: a
 * parent comes before the parts joined to it. Pushes are chosen by body name and depend on nothing
 * but the list and the step number, so two worlds fed the same list get the same pushes.
 */
#include "bench/physics/Court.h"

#include <string>

namespace court {

namespace {

void AddRig(std::vector<Body>& out, float x) {
  const int hips = static_cast<int>(out.size());
  // Appends one part, shifted sideways by the rig's x, and returns its index for use as the parent
  // of later parts.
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
  // The bodies of content/templates/CharacterRig.json.
  part("Hips", Shape::Box, {0.32f, 0.2f, 0.2f}, {0, 0.92f, 0}, 3, -1, {}, 0, 0);
  // Anchors are in the part's own space: -0.23 is half the spine's 0.46 height, so the joint sits
  // at its bottom face.
  const int spine = part("Spine", Shape::Box, {0.34f, 0.46f, 0.2f}, {0, 1.27f, 0}, 3, hips, {0, -0.23f, 0}, 25, 0.5f);
  part("Head", Shape::Sphere, {0.13f, 0, 0}, {0, 1.68f, 0}, 1, spine, {0, -0.13f, 0}, 25, 0.5f);
  // The side mirrors x: a rig at -5.5 has its arms at -5.83 and -5.17.
  for (float side : {-1.f, 1.f}) {
    const int arm = part("UpperArm", Shape::CapsuleY, {0.055f, 0.38f, 0}, {side * 0.33f, 1.35f, 0}, 1, spine,
                         {0, 0.19f, 0}, 25, 0.5f);
    part("LowerArm", Shape::CapsuleY, {0.05f, 0.36f, 0}, {side * 0.33f, 0.97f, 0}, 0.7f, arm, {0, 0.18f, 0}, 25,
         0.5f);
  }
  for (float side : {-1.f, 1.f}) {
    const int up = part("UpperLeg", Shape::CapsuleY, {0.075f, 0.42f, 0}, {side * 0.12f, 0.69f, 0}, 2, hips,
                        {0, 0.21f, 0}, 40, 1);
    part("LowerLeg", Shape::CapsuleY, {0.065f, 0.46f, 0}, {side * 0.12f, 0.25f, 0}, 1.5f, up, {0, 0.23f, 0}, 40, 1);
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
  // Positions are centres, so a floor 1 thick at -0.5 has its top at y = 0.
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
    // Half of the 1.8 height puts the feet on the floor at y = 0.
    Body c{"Character", Shape::CapsuleY, {0.3f, 1.8f, 0}, {x, 0.9f, 0}, 60};
    c.upright = true;
    out.push_back(c);
  }
  for (float x : {-1.f, 1.f}) {
    // The height follows x, so the balls start at y = 3 and y = 5.
    Body ball{"Ball", Shape::Sphere, {0.25f, 0, 0}, {x, 4 + x, 0}, 1};
    ball.bounciness = 0.8f;
    out.push_back(ball);
  }
  // Rigs go last, so the first 12 bodies keep their indices with or without them.
  if (rigs) {
    AddRig(out, -5.5f);
    AddRig(out, 5.5f);
  }
  return out;
}

std::vector<Push> PushesAt(const std::vector<Body>& bodies, long step) {
  std::vector<Push> out;
  if (step % 50 != 0) return out;
  // The direction flips with each round: left at step 0, right at step 50, left again at step 100.
  const float turn = (step / 50) % 2 ? 1.f : -1.f;
  for (int i = 0; i < static_cast<int>(bodies.size()); ++i) {
    const std::string name = bodies[i].name;
    if (name == "Ball") out.push_back({i, {turn * 6, 7, 0}, {}});
    // Impulse over mass gives the speed change: 150 / 60 = 2.5 upward and 60 / 60 = 1 sideways.
    if (name == "Character") out.push_back({i, {}, {turn * 60, 150, 0}});
    if (name == "Hips") out.push_back({i, {}, {turn * 6, 25, 0}});
  }
  return out;
}

}  // namespace court

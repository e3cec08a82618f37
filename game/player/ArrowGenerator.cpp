/*
 * Builds a flat arrow along local x and moves its parent pivot to the ball plus an offset. Start
 * creates the mesh that GenerateArrow refills on drawn frames; the pivot follows the ball even
 * when nothing is drawn.
 */
#include "game/player/ArrowGenerator.h"

#include "engine/core/Log.h"
#include "engine/render/MeshFilter.h"
#include "game/Wiring.h"
#include "game/match/GameManager.h"

using namespace engine;

namespace Zandrel {

void ArrowGenerator::Fields(FieldVisitor& v) {
  v("stemLength", stemLength);
  v("stemWidth", stemWidth);
  v("tipLength", tipLength);
  v("tipWidth", tipWidth);
  v("verticesList", verticesList);
  v("trianglesList", trianglesList);
  v("mesh", mesh);
  v("playerBall", playerBall);
  v("yOffset", yOffset);
  v("xOffset", xOffset);
}

void ArrowGenerator::Start() {
  mesh = std::make_shared<Mesh>("Arrow");
  if (auto* filter = GetComponent<MeshFilter>()) filter->mesh = mesh;
  // The match's ball unless the arrow was given one of its own.
  if (!playerBall) playerBall = RequiredInstance<GameManager>(*this, "GameManager").playerBall.get();
}

void ArrowGenerator::Update() {
  if (world().drawn()) GenerateArrow();  // the mesh is only ever drawn
  Transform* pivot = transform().parent();
  if (!pivot) {
    Log::Info("null");
    return;
  }
  if (!playerBall) return;
  const vec3 b = playerBall->transform().position();
  pivot->SetPosition({b.x + xOffset, b.y + yOffset, pivot->position().z});
}

void ArrowGenerator::GenerateArrow() {
  const float sl = stemLength, sw = stemWidth * 0.5f, tl = tipLength, tw = tipWidth * 0.5f;
  // Points 0 to 3 are the stem, 4 to 6 the head. Stem 2 by 1 and tip 0.5 by 2 give a stem from y
  // -0.5 to 0.5, a head base from -1 to 1 at x 2, and a point at x 2.5.
  verticesList = {{0, -sw, 0}, {0, sw, 0}, {sl, -sw, 0}, {sl, sw, 0}, {sl, tw, 0}, {sl, -tw, 0}, {sl + tl, 0, 0}};
  // All three triangles wind the same way, so the whole arrow faces one side.
  trianglesList = {0, 1, 3, 0, 3, 2, 4, 6, 5};
  if (!mesh) return;
  mesh->SetVertices(verticesList);
  mesh->SetTriangles(trianglesList);
}

}  // namespace Zandrel

/*
 * Gathers the row first, since the starting offset depends on how many children take part, then
 * places them in child order.
 */
#include "engine/widgets/RowLayout.h"

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/widgets/RectTransform.h"

namespace engine {

void RowLayout::Arrange() {
  std::vector<RectTransform*> row;
  for (Transform* child : gameObject().transform().children())
    if (child->gameObject().activeSelf())
      if (auto* rt = child->gameObject().GetComponent<RectTransform>()) row.push_back(rt);
  // Three children 48 apart land on -48, 0 and 48. An empty row must not reach size() - 1, which
  // would wrap.
  const float first = -0.5f * spacing * static_cast<float>(row.size() > 0 ? row.size() - 1 : 0);
  for (size_t i = 0; i < row.size(); ++i) {
    const vec2 p{first + spacing * static_cast<float>(i), 0.f};
    if (row[i]->anchoredPosition() != p) row[i]->SetAnchoredPosition(p);
  }
}

}  // namespace engine

#pragma once
// Reads one declared field of a component by its name, through the same
// field declarations the scene files use, so tooling can watch a component
// without depending on its class.
#include <optional>
#include <string>

namespace engine {
class Component;
}

namespace Zandrel {

class FieldPeek {
 public:
  static std::optional<bool> Bool(engine::Component& component, const std::string& field);
};

}  // namespace Zandrel

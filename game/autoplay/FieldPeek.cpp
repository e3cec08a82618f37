/*
 * Runs a component's own field declarations past a visitor that writes the field with the wanted
 * name out as JSON, then returns it only if it is a boolean.
 */
#include "game/autoplay/FieldPeek.h"

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace Zandrel {

namespace {
class NullContext final : public engine::FieldContext {
 public:
  void ReadRef(const engine::Json&, engine::RefBase&, engine::RefFinder, const char*) override {}
  engine::Json WriteRef(const engine::RefBase&) override { return nullptr; }
};

class Finder final : public engine::FieldVisitor {
 public:
  explicit Finder(const std::string& name) : name_(name) {}
  engine::Json value;

 protected:
  void Visit(const char* name, engine::FieldAccess& access) override {
    // The first match that writes something other than null is kept; later fields of that name are
    // skipped.
    if (value.is_null() && name_ == name) value = access.Write(context_);
  }

 private:
  const std::string& name_;
  NullContext context_;
};
}  // namespace

std::optional<bool> FieldPeek::Bool(engine::Component& component, const std::string& field) {
  Finder f(field);
  component.Fields(f);
  if (!f.value.is_boolean()) return std::nullopt;
  return f.value.get<bool>();
}

}  // namespace Zandrel

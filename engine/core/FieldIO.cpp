#include "engine/core/FieldIO.h"

namespace engine {

void JsonFieldReader::Visit(const char* name, FieldAccess& access) {
  consumed_.insert(name);
  auto it = object_.find(name);
  if (it == object_.end()) return;
  try {
    access.Read(*it, ctx_);
  } catch (const FieldError& e) {
    throw FieldError(std::string(name) + ": " + e.what());
  }
}

std::string JsonFieldReader::FirstUnknown(const std::set<std::string>& ignore) const {
  for (auto it = object_.begin(); it != object_.end(); ++it)
    if (!consumed_.count(it.key()) && !ignore.count(it.key())) return it.key();
  return {};
}

}  // namespace engine

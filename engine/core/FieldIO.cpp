#include "engine/core/FieldIO.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace engine {

void JsonFieldReader::Visit(const char* name, FieldAccess& access) {
  consumed_.push_back(name);
  auto it = object_.find(name);
  if (it == object_.end()) return;
  try {
    access.Read(*it, ctx_);
  } catch (const FieldError& e) {
    throw FieldError(std::string(name) + ": " + e.what());
  }
}

std::string JsonFieldReader::FirstUnknown(const std::set<std::string>& ignore) const {
  for (auto it = object_.begin(); it != object_.end(); ++it) {
    const std::string& key = it.key();
    const bool declared = std::any_of(consumed_.begin(), consumed_.end(), [&](const char* n) { return key == n; });
    if (!declared && !ignore.count(key)) return key;
  }
  return {};
}

void FieldValues::Clear() {
  for (auto& v : values_) v.destroy(v.at);
  values_.clear();
  large_.clear();
  block_ = used_ = 0;
}

void* FieldValues::Allocate(size_t size, size_t align) {
  if (size + align > kBlock) {
    auto& big = large_.emplace_back(new std::byte[size + align]);
    void* at = big.get();
    size_t space = size + align;
    return std::align(align, size, at, space);
  }
  while (true) {
    if (block_ == blocks_.size()) blocks_.emplace_back(new std::byte[kBlock]);
    void* at = blocks_[block_].get() + used_;
    size_t space = kBlock - used_;
    if (std::align(align, size, at, space)) {
      used_ = kBlock - space + size;
      return at;
    }
    ++block_;
    used_ = 0;
  }
}

// In order, a field is met where it was kept; by name otherwise, the last
// kept under that name, as a JSON member written twice holds the second.
void FieldCopier::Setter::Visit(const char* name, FieldAccess& access) {
  size_t i = next_;
  if (!(i < kept_.size() && (kept_[i].name == name || std::strcmp(kept_[i].name, name) == 0))) {
    i = kept_.size();
    for (size_t k = kept_.size(); k-- > 0;)
      if (std::strcmp(kept_[k].name, name) == 0) {
        i = k;
        break;
      }
    if (i == kept_.size()) return;  // not written: keeps its value
  }
  next_ = i + 1;
  const FieldValues::Value& v = kept_[i];
  used_[i] = true;
  try {
    if (*v.type == access.Type()) v.copy(v.at, access.At(), ctx_);
    else access.Read(v.write(v.at, ctx_), ctx_);
  } catch (const FieldError& e) {
    throw FieldError(std::string(name) + ": " + e.what());
  }
}

const char* FieldCopier::Setter::FirstUnused() const {
  for (size_t i = 0; i < kept_.size(); ++i)
    if (!used_[i]) {
      // A name written twice counts as used when its last one was.
      bool later = false;
      for (size_t k = i + 1; k < kept_.size(); ++k) later |= std::strcmp(kept_[k].name, kept_[i].name) == 0;
      if (!later) return kept_[i].name;
    }
  return nullptr;
}

}  // namespace engine

/*
 * Matches declared fields to values by name, from a JSON object or from another object's kept
 * values. The reader notes each member a field consumed, so FirstUnknown makes sense only after
 * the visits. In a copy, Setter marks the values it takes, and FirstUnused reports from those
 * marks.
 */
#include "engine/core/FieldIO.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace engine {

void JsonFieldReader::Visit(const char* name, FieldAccess& access) {
  auto it = object_.find(name);
  if (it == object_.end()) return;
  Found(&*it);
  try {
    access.Read(*it, ctx_);
  } catch (const FieldError& e) {
    throw FieldError(std::string(name) + ": " + e.what());
  }
}

void JsonFieldReader::Found(const Json* member) {
  if (foundCount_ < kInline) found_[foundCount_] = member;
  else foundMore_.push_back(member);
  ++foundCount_;
}

std::string JsonFieldReader::FirstUnknown(const std::set<std::string>& ignore) const {
  const Json** found = found_;
  size_t n = foundCount_;
  std::vector<const Json*> all;
  if (n > kInline) {
    all.assign(found_, found_ + kInline);
    all.insert(all.end(), foundMore_.begin(), foundMore_.end());
    found = all.data();
  }
  // Sorted by address for the binary searches; two fields reading one member leave it twice, and
  // it must count once.
  std::sort(found, found + n);
  n = static_cast<size_t>(std::unique(found, found + n) - found);
  // Every member read by a field or ignored: nothing unknown, without comparing names.
  if (object_.is_object()) {
    // With 5 members, 4 read and 1 present but ignored, covered reaches 5 and the name loop is
    // skipped.
    size_t covered = n;
    for (const std::string& key : ignore)
      if (auto it = object_.find(key); it != object_.end() && !std::binary_search(found, found + n, &*it)) ++covered;
    if (covered == object_.size()) return {};
  }
  for (auto it = object_.begin(); it != object_.end(); ++it) {
    const std::string& key = it.key();
    const bool declared = std::binary_search(found, found + n, &*it);
    if (!declared && !ignore.count(key)) return key;
  }
  return {};
}

void FieldValues::Clear() {
  // Values are destroyed while their storage still exists; blocks_ stays for reuse, large_ is
  // freed.
  for (auto& v : values_) v.destroy(v.at);
  values_.clear();
  large_.clear();
  block_ = used_ = 0;
}

void* FieldValues::Allocate(size_t size, size_t align) {
  // The extra align bytes guarantee room after padding, so whatever passes this test fits a fresh
  // block and the loop below ends.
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
      // std::align has taken the padding off space: from used_ 5, a size of 8 aligned to 8 starts
      // at 8 and leaves used_ at 16.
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
  // Continuing after the match puts later fields back in step when one was missing.
  next_ = i + 1;
  const FieldValues::Value& v = kept_[i];
  used_[i] = true;
  try {
    // The same type is copied directly; a differing one goes through JSON, whose reader does the
    // checks.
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

#pragma once
// The two field visitors every loader and writer uses.
#include <set>
#include <string>

#include "engine/core/Fields.h"

namespace engine {

// Reads the named members of a JSON object; members the object lacks keep
// their current values. A bad member throws FieldError("name: problem").
class JsonFieldReader final : public FieldVisitor {
 public:
  JsonFieldReader(const Json& object, FieldContext& ctx) : object_(object), ctx_(ctx) {}
  // The first member that no declared field consumed, if any (skipping `ignore`).
  std::string FirstUnknown(const std::set<std::string>& ignore) const;

 protected:
  void Visit(const char* name, FieldAccess& access) override;

 private:
  const Json& object_;
  FieldContext& ctx_;
  std::set<std::string> consumed_;
};

class JsonFieldWriter final : public FieldVisitor {
 public:
  explicit JsonFieldWriter(FieldContext& ctx) : ctx_(ctx) {}
  Json& Result() { return out_; }

 protected:
  void Visit(const char* name, FieldAccess& access) override { out_[name] = access.Write(ctx_); }

 private:
  FieldContext& ctx_;
  Json out_ = Json::object();
};

// For content that may not hold references (data assets).
class NoRefContext final : public FieldContext {
 public:
  void ReadRef(const Json&, RefBase&, RefFinder, const char*) override {
    FieldFail("references to scene objects are not allowed here");
  }
  Json WriteRef(const RefBase&) override { return nullptr; }
};

}  // namespace engine

#pragma once
// The two field visitors every loader and writer uses.
#include <set>
#include <string>
#include <vector>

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
  void Found(const Json* member);

  const Json& object_;
  FieldContext& ctx_;
  // The members a declared field read (a key is declared when a visit found
  // it), kept without an allocation for the usual few; sorted when asked.
  static constexpr size_t kInline = 32;
  mutable const Json* found_[kInline];
  size_t foundCount_ = 0;
  std::vector<const Json*> foundMore_;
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

// Copies the fields one object declares onto another of its type as
// writing them out and reading them back would (the same checks, the same
// values to the bit, a field the copy lacks kept at its default), without
// the JSON in between: the values are kept by type, then set by name.
class FieldCopier {
 public:
  // A FieldError names the field. Returns the first field of `from` that
  // `to` does not declare (read back, an unknown field), if any.
  template <class T>
  const char* Copy(T& from, T& to, FieldContext& ctx) {
    Keeper keep(kept_);
    from.Fields(keep);
    Setter set(kept_, used_, ctx);
    to.Fields(set);
    return set.FirstUnused();
  }
  // Lets go of the values of the last copy, keeping the room they took.
  void Release() { kept_.Clear(); }

 private:
  class Keeper final : public FieldVisitor {
   public:
    explicit Keeper(FieldValues& out) : out_(out) { out_.Clear(); }

   protected:
    void Visit(const char* name, FieldAccess& access) override { access.Keep(name, out_); }

   private:
    FieldValues& out_;
  };
  class Setter final : public FieldVisitor {
   public:
    Setter(FieldValues& kept, std::vector<char>& used, FieldContext& ctx)
        : kept_(kept.values()), ctx_(ctx), used_(used) {
      used_.assign(kept_.size(), 0);
    }
    const char* FirstUnused() const;

   protected:
    void Visit(const char* name, FieldAccess& access) override;

   private:
    std::vector<FieldValues::Value>& kept_;
    FieldContext& ctx_;
    std::vector<char>& used_;
    size_t next_ = 0;
  };
  FieldValues kept_;
  std::vector<char> used_;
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

/*
 * Defines a one-field record and the FieldTraits specialization that lets it be read from and
 * written to JSON as a nested object.
 */
#pragma once
// The first ad network's identifiers (a record of AdIds).
#include <string>

#include "engine/core/Fields.h"

struct Admob {
  std::string androidRewarded;
};

namespace engine {
template <>
struct FieldTraits<Admob> {
  // A value that is not an object fails, while a missing key leaves the current id unchanged.
  static void Read(const Json& j, Admob& v, FieldContext& ctx) {
    if (!j.is_object()) FieldFail("expected an object with androidRewarded, got " + j.dump());
    if (j.contains("androidRewarded")) FieldTraits<std::string>::Read(j["androidRewarded"], v.androidRewarded, ctx);
  }
  static Json Write(const Admob& v, FieldContext&) { return Json{{"androidRewarded", v.androidRewarded}}; }
};
}  // namespace engine

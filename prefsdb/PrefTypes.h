#pragma once
// The sixteen preference type names, each with its value column and the
// kind of value it accepts. Names compare exactly (case-sensitive).
#include <span>
#include <string_view>

#include "prefsdb/PrefValue.h"

struct PrefTypeInfo {
  std::string_view name;    // "Vector2"
  std::string_view column;  // "V2Val"
  int columnNumber;         // the value column's number in PlayerPrefValue
  PrefKind kind;            // the accepted value
  bool takesSqlResource;    // also accepts the SQL layer's resource reference
};

class PrefTypes {
 public:
  static const PrefTypeInfo* Find(std::string_view name);
  static std::span<const PrefTypeInfo> All();
  // Whether one non-array value may be stored under this type.
  static bool Accepts(const PrefTypeInfo& type, const PrefValue& value);
};

/*
 * Keeps one compile-time table that ties a preference type name to its value column, column number
 * and accepted kind. Find turns a name into a pointer to a table entry, and Accepts then checks a
 * value against that entry.
 */
#include "prefsdb/PrefTypes.h"

#include <array>

#include "prefsdb/quenby_playerprefvalue.h"

namespace {

using V = quenby_playerprefvalue;

// The array size is part of the type, so a new row also needs a larger count. The last flag is
// true just for the three types that refer to engine objects.
constexpr std::array<PrefTypeInfo, 16> kTypes{{
    {"string", "StringVal", V::kStringVal, PrefKind::String, false},
    {"int", "IntVal", V::kIntVal, PrefKind::Int, false},
    {"bool", "BoolVal", V::kBoolVal, PrefKind::Bool, false},
    {"float", "FloatVal", V::kFloatVal, PrefKind::Float, false},
    {"long", "LongVal", V::kLongVal, PrefKind::Long, false},
    {"byte", "ByteVal", V::kByteVal, PrefKind::Byte, false},
    {"Vector2", "V2Val", V::kV2Val, PrefKind::Vector2, false},
    {"Vector3", "V3Val", V::kV3Val, PrefKind::Vector3, false},
    {"Vector4", "V4Val", V::kV4Val, PrefKind::Vector4, false},
    {"Quaternion", "QuatVal", V::kQuatVal, PrefKind::Quaternion, false},
    {"Color", "ColVal", V::kColVal, PrefKind::Color, false},
    {"Rect", "RectVal", V::kRectVal, PrefKind::Rect, false},
    {"DateTime", "DateVal", V::kDateVal, PrefKind::DateTime, false},
    {"GameObject", "GoVal", V::kGoVal, PrefKind::SceneObject, true},
    {"Sprite", "SpriteVal", V::kSpriteVal, PrefKind::Sprite, true},
    {"Resource", "ResVal", V::kResVal, PrefKind::EngineObject, true},
}};

}  // namespace

// Linear search with exact comparison, so "vector2" finds nothing. The pointer refers to static
// storage and must not be deleted.
const PrefTypeInfo* PrefTypes::Find(std::string_view name) {
  for (const auto& t : kTypes)
    if (t.name == name) return &t;
  return nullptr;
}

std::span<const PrefTypeInfo> PrefTypes::All() { return kTypes; }

// Kinds must match exactly: a Long is refused for "int". A Resource passes for "Sprite" but not
// for "string", and none or an array is refused for each type.
bool PrefTypes::Accepts(const PrefTypeInfo& type, const PrefValue& value) {
  return value.Kind() == type.kind || (type.takesSqlResource && value.Kind() == PrefKind::Resource);
}

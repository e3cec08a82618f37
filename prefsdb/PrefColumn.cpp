/*
 * Converts a typed preference value to a single database cell and back. Encode chooses the cell's
 * form from the value's own kind, while Decode is told which type is wanted and returns an empty
 * value for a cell that does not fit. References travel as a tag followed by escaped fields,
 * written with Field and read with Fields; the remaining text forms are left to PrefText. Stored
 * cells depend on the tags, field order and escapes, so both directions have to change together.
 */
#include "prefsdb/PrefColumn.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "prefsdb/PrefText.h"

namespace {

constexpr std::string_view kObjectTag = "object:";
constexpr std::string_view kSpriteTag = "sprite:";
constexpr std::string_view kEngineTag = "engine:";
constexpr std::string_view kResourceTag = "resource:";

// Fields are joined by '|'; '%' and '|' inside a field are escaped.
std::string Field(std::string_view text) {
  std::string out;
  for (char c : text) {
    // The escape character is escaped as well; otherwise a path containing a literal "%7C" would
    // be read back with a '|' in its place.
    if (c == '%') out += "%25";
    else if (c == '|') out += "%7C";
    else out += c;
  }
  return out;
}

// Reverses Field and the joining: "a%7Cb|c" gives "a|b" and "c". An unknown or cut-off escape, or
// a field count other than `count`, gives nullopt. Empty text counts as one empty field.
std::optional<std::vector<std::string>> Fields(std::string_view text, std::size_t count) {
  std::vector<std::string> out(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '|') {
      out.emplace_back();
    } else if (c == '%') {
      // For a '%' at the very end, i + 1 equals the size, which substr accepts; the empty code
      // then fails both comparisons.
      std::string_view code = text.substr(i + 1, 2);
      if (code == "25") out.back() += '%';
      else if (code == "7C") out.back() += '|';
      else return std::nullopt;
      i += 2;
    } else {
      out.back() += c;
    }
  }
  if (out.size() != count) return std::nullopt;
  return out;
}

// The resource tag is tried first, whichever reference type was asked for, because such a column
// may hold a resource instead. Otherwise the tag must match the requested kind, so a sprite's text
// is not read as a scene object.
PrefValue DecodeReference(const PrefTypeInfo& type, std::string_view text) {
  if (text.starts_with(kResourceTag)) {
    auto f = Fields(text.substr(kResourceTag.size()), 4);
    if (!f) return {};
    std::int64_t number = 0;
    try {
      std::size_t used = 0;
      number = std::stoll((*f)[3], &used);
      // stoll stops quietly at the first non-digit, so "12x" would pass as 12 without this check.
      if (used != (*f)[3].size()) return {};
    } catch (const std::exception&) {
      return {};
    }
    return SqlResource{(*f)[0], (*f)[1], (*f)[2], number};
  }
  std::string_view tag = type.kind == PrefKind::SceneObject ? kObjectTag
                         : type.kind == PrefKind::Sprite    ? kSpriteTag
                                                            : kEngineTag;
  if (!text.starts_with(tag)) return {};
  auto f = Fields(text.substr(tag.size()), type.kind == PrefKind::EngineObject ? 2 : 1);
  if (!f) return {};
  if (type.kind == PrefKind::SceneObject) return SceneObjectRef{(*f)[0]};
  if (type.kind == PrefKind::Sprite) return SpriteRef{(*f)[0]};
  return EngineObjectRef{(*f)[0], (*f)[1]};
}

// The range is checked before the cast, so 300 read as a byte gives an empty value instead of
// wrapping to 44. Real and text cells are not converted.
template <class T>
PrefValue IntegerIn(const SqlValue& cell) {
  const std::int64_t* i = cell.Integer();
  if (!i || *i < std::numeric_limits<T>::min() || *i > std::numeric_limits<T>::max()) return {};
  return static_cast<T>(*i);
}

}  // namespace

SqlValue PrefColumn::Encode(const PrefValue& v) {
  switch (v.Kind()) {
    case PrefKind::None: return {};
    case PrefKind::String: return *v.Get<std::string>();
    case PrefKind::Int: return std::int64_t{*v.Get<std::int32_t>()};
    case PrefKind::Bool: return std::int64_t{*v.Get<bool>() ? 1 : 0};
    case PrefKind::Long: return *v.Get<std::int64_t>();
    case PrefKind::Byte: return std::int64_t{*v.Get<std::uint8_t>()};
    case PrefKind::Float: {
      float f = *v.Get<float>();
      if (std::isnan(f)) return PrefText::FormatFloat(f);
      // Each float has an exact double, so widening here and narrowing in Decode returns the same
      // number.
      return static_cast<double>(f);
    }
    case PrefKind::SceneObject: return std::string(kObjectTag) + Field(v.Get<SceneObjectRef>()->path);
    case PrefKind::Sprite: return std::string(kSpriteTag) + Field(v.Get<SpriteRef>()->path);
    case PrefKind::EngineObject: {
      const auto& r = *v.Get<EngineObjectRef>();
      return std::string(kEngineTag) + Field(r.type) + "|" + Field(r.path);
    }
    case PrefKind::Resource: {
      const auto& r = *v.Get<SqlResource>();
      return std::string(kResourceTag) + Field(r.dataType) + "|" + Field(r.name) + "|" +
             Field(r.path) + "|" + std::to_string(r.number);
    }
    case PrefKind::Array: throw std::invalid_argument("an array is not one column value");
    default: return PrefText::Format(v);  // vectors, colour, rect, date
  }
}

PrefValue PrefColumn::Decode(const PrefTypeInfo& type, const SqlValue& cell) {
  if (cell.IsNull()) return {};
  const std::string* text = cell.Text();
  switch (type.kind) {
    case PrefKind::String:
      if (text) return *text;
      // A string column also accepts numeric cells and returns their text form. Reals are narrowed
      // to float first, so a stored 0.1f reads as "0.1" and not with the extra digits of its
      // double.
      if (auto* i = cell.Integer()) return std::to_string(*i);
      if (auto* d = cell.Real()) return PrefText::FormatFloat(static_cast<float>(*d));
      return {};
    case PrefKind::Int: return IntegerIn<std::int32_t>(cell);
    case PrefKind::Long: return IntegerIn<std::int64_t>(cell);
    case PrefKind::Byte: return IntegerIn<std::uint8_t>(cell);
    case PrefKind::Bool:
      if (auto* i = cell.Integer()) return *i != 0;
      return {};
    case PrefKind::Float:
      if (auto n = cell.Number()) return static_cast<float>(*n);
      // Text is accepted because Encode writes NaN that way.
      if (text)
        if (auto f = PrefText::ParseFloat(*text)) return *f;
      return {};
    case PrefKind::SceneObject:
    case PrefKind::Sprite:
    case PrefKind::EngineObject:
      return text ? DecodeReference(type, *text) : PrefValue{};
    default: break;
  }
  if (!text) return {};
  std::string error;
  if (type.kind == PrefKind::DateTime) {
    if (auto t = PrefText::ParseDate(*text)) return *t;
    return {};
  }
  // The parse error is dropped; the caller sees only an empty value.
  auto parsed = PrefText::Parse(type, *text, error);  // the float tuples
  return parsed ? *parsed : PrefValue{};
}

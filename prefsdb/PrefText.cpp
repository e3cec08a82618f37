/*
 * Writes preference values as text and reads them back. Format switches on the value's kind and
 * Parse on a requested type, and both lean on the same small helpers for numbers, comma-separated
 * float tuples and dates. The parsers are strict: the whole text must be used up, and a failure
 * comes back as nullopt or false, with Parse adding a message. Not each form is reversible, since
 * Parse accepts neither resources nor arrays.
 */
#include "prefsdb/PrefText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <glm/gtc/type_ptr.hpp>

#include "prefsdb/PrefTypes.h"

namespace {

using namespace std::chrono;

// The whole text must be one number that fits Int: "12x" leaves characters over and "300"
// overflows a byte, and both give nullopt.
template <class Int>
std::optional<Int> ParseInt(std::string_view text) {
  Int v{};
  // from_chars does not accept a leading plus sign, so it is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

// Reads exactly `digits` decimal digits at pos.
bool Digits(std::string_view s, std::size_t& pos, int digits, int& out) {
  if (pos + digits > s.size()) return false;
  out = 0;
  for (int i = 0; i < digits; ++i) {
    char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  // The position moves only after all digits have matched, so a failed read leaves pos where it
  // was.
  pos += digits;
  return true;
}

bool Expect(std::string_view s, std::size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

// Pads with zeros on the left, so 5 at width 2 becomes "05". A longer number is kept whole.
void Pad(std::string& out, long long v, int width) {
  std::string digits = std::to_string(v);
  if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
  out += digits;
}

}  // namespace

// to_chars without a precision writes the shortest text that reads back as the same float, such as
// "0.1" for 0.1f. It adds no terminator, so the string is built up to r.ptr.
std::string PrefText::FormatFloat(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// from_chars ignores the locale, so the decimal separator is a point everywhere. It takes no
// leading spaces or plus sign; ParseFloats trims spaces before calling this.
std::optional<float> PrefText::ParseFloat(std::string_view text) {
  if (text.empty()) return std::nullopt;
  float v{};
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

std::string PrefText::FormatFloats(const float* values, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i) out += ',';
    out += FormatFloat(values[i]);
  }
  return out;
}

// Needs exactly `count` numbers; "1, 2,3" fits a count of 3. On failure, the leading elements of
// out may already be overwritten, so callers must not use them.
bool PrefText::ParseFloats(std::string_view text, float* out, int count) {
  for (int i = 0; i < count; ++i) {
    std::size_t comma = text.find(',');
    bool last = i == count - 1;
    // A comma must follow each part except the last. This one test rejects both too few and too
    // many numbers.
    if (last != (comma == std::string_view::npos)) return false;
    std::string_view part = text.substr(0, comma);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    auto v = ParseFloat(part);
    if (!v) return false;
    out[i] = *v;
    if (!last) text.remove_prefix(comma + 1);
  }
  return true;
}

std::string PrefText::FormatDate(PrefDateTime t) {
  // floor rounds towards the earlier day, so times before 1970 still get a time of day that is not
  // negative.
  auto day = floor<days>(t);
  year_month_day ymd{day};
  int y = static_cast<int>(ymd.year());
  // The year field is exactly four digits in ParseDate, so other years could not be read back.
  if (y < 0 || y > 9999) throw std::invalid_argument("date outside the years 0000 to 9999");
  hh_mm_ss<microseconds> tod{t - day};
  std::string out;
  Pad(out, y, 4);
  out += '-';
  Pad(out, static_cast<unsigned>(ymd.month()), 2);
  out += '-';
  Pad(out, static_cast<unsigned>(ymd.day()), 2);
  out += 'T';
  Pad(out, tod.hours().count(), 2);
  out += ':';
  Pad(out, tod.minutes().count(), 2);
  out += ':';
  Pad(out, tod.seconds().count(), 2);
  // Padding to six digits comes before trimming: 1500 microseconds become "001500", then ".0015".
  // The trimming loop always meets a non-zero digit because a zero fraction skips this block.
  if (auto us = tod.subseconds().count()) {
    std::string frac;
    Pad(frac, us, 6);
    while (frac.back() == '0') frac.pop_back();
    out += '.' + frac;
  }
  return out + 'Z';
}

// Reads a date with an optional time, in which seconds, fraction and zone are optional too. The
// result is UTC, and text without a zone is taken as UTC already.
std::optional<PrefDateTime> PrefText::ParseDate(std::string_view s) {
  std::size_t pos = 0;
  int y, mo, d, h = 0, mi = 0, sec = 0;
  long long us = 0;
  if (!Digits(s, pos, 4, y) || !Expect(s, pos, '-') || !Digits(s, pos, 2, mo) ||
      !Expect(s, pos, '-') || !Digits(s, pos, 2, d))
    return std::nullopt;
  year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // Catches dates that have the right digits but do not exist, such as 2023-02-30.
  if (!ymd.ok()) return std::nullopt;
  minutes offset{0};
  if (pos < s.size() && (s[pos] == 'T' || s[pos] == ' ')) {
    ++pos;
    if (!Digits(s, pos, 2, h) || !Expect(s, pos, ':') || !Digits(s, pos, 2, mi)) return std::nullopt;
    if (pos < s.size() && s[pos] == ':') {
      ++pos;
      if (!Digits(s, pos, 2, sec)) return std::nullopt;
      if (pos < s.size() && s[pos] == '.') {
        ++pos;
        int n = 0;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && n < 6) {
          us = us * 10 + (s[pos++] - '0');
          ++n;
        }
        // A point needs one to six digits after it. A seventh is refused rather than dropped,
        // since microseconds could not hold it.
        if (n == 0 || (pos < s.size() && s[pos] >= '0' && s[pos] <= '9')) return std::nullopt;
        // Scales a short fraction to microseconds: ".5" reads as 5 with one digit, and five more
        // steps make it 500000.
        for (; n < 6; ++n) us *= 10;
      }
    }
    if (h > 23 || mi > 59 || sec > 59) return std::nullopt;
    if (pos < s.size() && s[pos] == 'Z') {
      ++pos;
    } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
      int sign = s[pos++] == '-' ? -1 : 1, oh, om;
      if (!Digits(s, pos, 2, oh) || !Expect(s, pos, ':') || !Digits(s, pos, 2, om) || oh > 23 ||
          om > 59)
        return std::nullopt;
      // The offset is how far local time runs ahead of UTC, so it is subtracted at the end:
      // 01:00+02:00 becomes 23:00 of the previous day.
      offset = minutes{sign * (oh * 60 + om)};
    }
  }
  if (pos != s.size()) return std::nullopt;
  return PrefDateTime{sys_days{ymd}} + hours{h} + minutes{mi} + seconds{sec} + microseconds{us} -
         offset;
}

// Gives the plain text form, without the tags and escapes that PrefColumn adds to references. An
// empty value and an empty string both give "". Arrays throw, as do dates outside FormatDate's
// range.
std::string PrefText::Format(const PrefValue& v) {
  switch (v.Kind()) {
    case PrefKind::None: return "";
    case PrefKind::String: return *v.Get<std::string>();
    case PrefKind::Int: return std::to_string(*v.Get<std::int32_t>());
    case PrefKind::Bool: return *v.Get<bool>() ? "true" : "false";
    case PrefKind::Float: return FormatFloat(*v.Get<float>());
    case PrefKind::Long: return std::to_string(*v.Get<std::int64_t>());
    case PrefKind::Byte: return std::to_string(*v.Get<std::uint8_t>());
    case PrefKind::Vector2: return FormatFloats(glm::value_ptr(*v.Get<glm::vec2>()), 2);
    case PrefKind::Vector3: return FormatFloats(glm::value_ptr(*v.Get<glm::vec3>()), 3);
    case PrefKind::Vector4: return FormatFloats(glm::value_ptr(*v.Get<glm::vec4>()), 4);
    case PrefKind::Quaternion: {
      const glm::quat& q = *v.Get<glm::quat>();
      // The components are copied out by name so that the text order is x,y,z,w whatever order glm
      // stores them in.
      float xyzw[4] = {q.x, q.y, q.z, q.w};
      return FormatFloats(xyzw, 4);
    }
    case PrefKind::Color: {
      const PrefColor& c = *v.Get<PrefColor>();
      float rgba[4] = {c.r, c.g, c.b, c.a};
      return FormatFloats(rgba, 4);
    }
    case PrefKind::Rect: {
      const PrefRect& r = *v.Get<PrefRect>();
      float xywh[4] = {r.x, r.y, r.width, r.height};
      return FormatFloats(xywh, 4);
    }
    case PrefKind::DateTime: return FormatDate(*v.Get<PrefDateTime>());
    case PrefKind::SceneObject: return v.Get<SceneObjectRef>()->path;
    case PrefKind::Sprite: return v.Get<SpriteRef>()->path;
    case PrefKind::EngineObject: {
      const auto& r = *v.Get<EngineObjectRef>();
      return r.type + ":" + r.path;
    }
    case PrefKind::Resource: {
      const auto& r = *v.Get<SqlResource>();
      return "resource " + r.dataType + " " + r.name + " " + r.path + " #" + std::to_string(r.number);
    }
    case PrefKind::Array: break;
  }
  throw std::invalid_argument("an array has no single text form");
}

std::optional<PrefValue> PrefText::Parse(const PrefTypeInfo& type, std::string_view text,
                                         std::string& error) {
  // Sets the error to a message such as 'abc' is not a float and returns nullopt, so each case can
  // fail in one statement. The error is left untouched on success.
  auto bad = [&](std::string_view what) -> std::optional<PrefValue> {
    std::string message(1, '\'');
    message.append(text).append("' is not ").append(what);
    error = std::move(message);
    return std::nullopt;
  };
  float f[4];
  switch (type.kind) {
    case PrefKind::String: return PrefValue(std::string(text));
    case PrefKind::Int:
      if (auto v = ParseInt<std::int32_t>(text)) return PrefValue(*v);
      return bad("a 32-bit integer");
    case PrefKind::Long:
      if (auto v = ParseInt<std::int64_t>(text)) return PrefValue(*v);
      return bad("a 64-bit integer");
    case PrefKind::Byte:
      if (auto v = ParseInt<std::uint8_t>(text)) return PrefValue(*v);
      return bad("a byte (0 to 255)");
    case PrefKind::Bool:
      if (text == "true" || text == "1") return PrefValue(true);
      if (text == "false" || text == "0") return PrefValue(false);
      return bad("a bool (true, false, 1 or 0)");
    case PrefKind::Float:
      if (auto v = ParseFloat(text)) return PrefValue(*v);
      return bad("a float");
    case PrefKind::Vector2:
      if (ParseFloats(text, f, 2)) return PrefValue(glm::vec2(f[0], f[1]));
      return bad("a Vector2 (x,y)");
    case PrefKind::Vector3:
      if (ParseFloats(text, f, 3)) return PrefValue(glm::vec3(f[0], f[1], f[2]));
      return bad("a Vector3 (x,y,z)");
    case PrefKind::Vector4:
      if (ParseFloats(text, f, 4)) return PrefValue(glm::vec4(f[0], f[1], f[2], f[3]));
      return bad("a Vector4 (x,y,z,w)");
    case PrefKind::Quaternion:
      // glm's constructor takes w first, while the text has it last.
      if (ParseFloats(text, f, 4)) return PrefValue(glm::quat(f[3], f[0], f[1], f[2]));
      return bad("a Quaternion (x,y,z,w)");
    case PrefKind::Color:
      if (ParseFloats(text, f, 4)) return PrefValue(PrefColor{f[0], f[1], f[2], f[3]});
      return bad("a Color (r,g,b,a)");
    case PrefKind::Rect:
      if (ParseFloats(text, f, 4)) return PrefValue(PrefRect{f[0], f[1], f[2], f[3]});
      return bad("a Rect (x,y,width,height)");
    case PrefKind::DateTime:
      if (auto v = ParseDate(text)) return PrefValue(*v);
      return bad("a DateTime (YYYY-MM-DD[THH:MM[:SS[.ffffff]]][Z|+HH:MM])");
    case PrefKind::SceneObject:
      if (text.empty()) return bad("a scene object path");
      return PrefValue(SceneObjectRef{std::string(text)});
    case PrefKind::Sprite:
      if (text.empty()) return bad("a sprite path");
      return PrefValue(SpriteRef{std::string(text)});
    case PrefKind::EngineObject: {
      std::size_t colon = text.find(':');
      // Splits at the first colon, so the path may contain more: "Mesh:a:b" gives type "Mesh" and
      // path "a:b". Both parts must be non-empty.
      if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size())
        return bad("an engine object (TYPE:PATH)");
      return PrefValue(EngineObjectRef{std::string(text.substr(0, colon)),
                                       std::string(text.substr(colon + 1))});
    }
    default: break;
  }
  // Reached by kinds with no case above, such as arrays and resources.
  error = "type " + std::string(type.name) + " cannot be parsed";
  return std::nullopt;
}

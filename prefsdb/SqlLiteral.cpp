/*
 * Builds the text of a literal that can be placed directly in a statement. Each Of overload picks
 * a formatter by the kind of value it is given; a PrefValue that holds no string is first encoded
 * by PrefColumn and then follows the SqlValue path. Text and ExactText differ only in how they
 * treat a single quote, and both fall back to the hex form when the text has a NUL byte.
 */
#include "prefsdb/SqlLiteral.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "prefsdb/PrefColumn.h"
#include "prefsdb/PrefText.h"

namespace {

std::string Hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

// SQLite stops reading a statement at a NUL byte, so such text goes in as
// hex bytes cast back to text.
std::string HexText(std::string_view text) { return "CAST(X'" + Hex(text) + "' AS TEXT)"; }

}  // namespace

std::string SqlLiteral::Text(std::string_view text) {
  std::string body(text);
  // Runs before the NUL check, so the hex form carries the backticks too.
  for (char& c : body)
    if (c == '\'') c = '`';
  if (body.find('\0') != std::string::npos) return HexText(body);
  return "'" + body + "'";
}

std::string SqlLiteral::ExactText(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return HexText(text);
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

std::string SqlLiteral::Integer(std::int64_t v) { return std::to_string(v); }

std::string SqlLiteral::Real(double v) {
  if (std::isnan(v)) return "NULL";  // SQLite has no NaN; it stores null
  // 1e999 is beyond the range of a double, so SQLite reads it as infinity.
  if (std::isinf(v)) return v > 0 ? "1e999" : "-1e999";
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string out(buf, r.ptr);
  // 3.0 is written as "3", which SQLite would take for an integer, so it becomes "3.0"; "1e+20" is
  // already real.
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

std::string SqlLiteral::Of(const SqlValue& v) {
  if (auto* i = v.Integer()) return Integer(*i);
  if (auto* d = v.Real()) return Real(*d);
  if (auto* t = v.Text()) return ExactText(*t);
  if (auto* b = v.BlobBytes())
    return "X'" + Hex(std::string_view(reinterpret_cast<const char*>(b->data()), b->size())) + "'";
  return "NULL";
}

std::string SqlLiteral::Of(const PrefValue& v) {
  if (const auto* s = v.Get<std::string>()) return Text(*s);
  return Of(PrefColumn::Encode(v));
}

std::string SqlLiteral::Date(PrefDateTime t) { return ExactText(PrefText::FormatDate(t)); }

/*
 * Wraps a variant whose first alternative is the empty one, so a default value is null. The typed
 * accessors return a pointer into the value, or a null pointer when it holds another kind.
 */
#pragma once
// One cell as SQLite holds it: null, integer, real, text or blob.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct SqlValue {
  using Blob = std::vector<std::uint8_t>;
  std::variant<std::monostate, std::int64_t, double, std::string, Blob> v;

  SqlValue() = default;
  SqlValue(std::int64_t i) : v(i) {}
  SqlValue(double d) : v(d) {}
  SqlValue(std::string s) : v(std::move(s)) {}
  SqlValue(Blob b) : v(std::move(b)) {}

  bool IsNull() const { return v.index() == 0; }
  const std::int64_t* Integer() const { return std::get_if<std::int64_t>(&v); }
  const double* Real() const { return std::get_if<double>(&v); }
  const std::string* Text() const { return std::get_if<std::string>(&v); }
  const Blob* BlobBytes() const { return std::get_if<Blob>(&v); }
  // Integer or real, as a double.
  std::optional<double> Number() const {
    // Integers beyond 2^53 may be rounded here.
    if (auto* i = Integer()) return static_cast<double>(*i);
    if (auto* d = Real()) return *d;
    return std::nullopt;
  }
  // The kind counts as well: integer 1 and real 1.0 are unequal.
  friend bool operator==(const SqlValue&, const SqlValue&) = default;
};

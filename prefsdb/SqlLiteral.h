#pragma once
// Literal texts of values for statement texts. Every literal is complete
// and self-delimiting, so no value can change what a statement does.
#include <cstdint>
#include <string>
#include <string_view>

#include "prefsdb/PrefValue.h"
#include "prefsdb/SqlValue.h"

class SqlLiteral {
 public:
  // A caller's text: single quotes become backticks (the store's rule).
  static std::string Text(std::string_view text);
  // Text kept byte for byte (quotes doubled); used for encoded forms.
  static std::string ExactText(std::string_view text);
  static std::string Integer(std::int64_t v);
  // Shortest exact form; always a real literal, never an integer one.
  static std::string Real(double v);
  static std::string Of(const SqlValue& v);
  // Throws std::invalid_argument for an array or an unwritable value.
  static std::string Of(const PrefValue& v);
  static std::string Date(PrefDateTime t);
};

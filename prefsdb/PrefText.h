#pragma once
// Text forms of preference values: exact for floats (shortest text that
// reads back to the same bits), ISO 8601 for dates, and parsing of typed
// input for the command-line tool.
#include <optional>
#include <string>
#include <string_view>

#include "prefsdb/PrefValue.h"

struct PrefTypeInfo;

class PrefText {
 public:
  static std::string FormatFloat(float v);
  static std::optional<float> ParseFloat(std::string_view text);
  // "x,y,..." with exactly count floats.
  static std::string FormatFloats(const float* values, int count);
  static bool ParseFloats(std::string_view text, float* out, int count);

  // "2024-05-06T07:08:09.25Z"; years 0000 to 9999 only (throws
  // std::invalid_argument outside).
  static std::string FormatDate(PrefDateTime t);
  // Accepts a date, optionally with "T" or " " and a time of day, seconds and
  // up to six fraction digits, and "Z" or an offset of "+HH:MM" / "-HH:MM".
  static std::optional<PrefDateTime> ParseDate(std::string_view text);

  // The text of one non-array value (none gives "").
  static std::string Format(const PrefValue& value);
  // One value of the given type from user text; on failure, error says why.
  static std::optional<PrefValue> Parse(const PrefTypeInfo& type, std::string_view text,
                                        std::string& error);
};

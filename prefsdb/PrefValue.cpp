/*
 * Compares preference values and renders them as text, walking arrays recursively and handing
 * single values to PrefText.
 */
#include "prefsdb/PrefValue.h"

#include <ostream>

#include "prefsdb/PrefText.h"

// The variant compares the held alternative first, so an Int 1 and a Long 1 are not equal.
bool operator==(const PrefValue& a, const PrefValue& b) { return a.v_ == b.v_; }

// An empty array gives "[]", and an array of two none values gives "[(none), (none)]".
std::string ToDisplayText(const PrefValue& value) {
  if (const auto* items = value.AsArray()) {
    std::string text = "[";
    for (std::size_t i = 0; i < items->size(); ++i) {
      if (i) text += ", ";
      text += ToDisplayText((*items)[i]);
    }
    return text + "]";
  }
  if (value.IsNone()) return "(none)";
  return PrefText::Format(value);
}

void PrintTo(const PrefValue& value, std::ostream* os) { *os << ToDisplayText(value); }

#pragma once
// How a value is kept in its value column, and how it is read back. Floats
// are reals holding the exact value (NaN, which SQLite cannot hold as a real,
// is text); vectors, colours, rects and dates are text; references are
// tagged text so a column can hold either a reference or an SqlResource.
#include "prefsdb/PrefTypes.h"
#include "prefsdb/PrefValue.h"
#include "prefsdb/SqlValue.h"

class PrefColumn {
 public:
  // Throws std::invalid_argument for an array or a date out of range.
  static SqlValue Encode(const PrefValue& value);
  // None when the cell is null or does not hold a value of the type.
  static PrefValue Decode(const PrefTypeInfo& type, const SqlValue& cell);
};

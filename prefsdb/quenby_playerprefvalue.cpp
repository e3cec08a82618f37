/*
 * Moves values between a record's cells and PrefValue: the type information names the column, and
 * PrefColumn does the encoding and decoding.
 */
#include "prefsdb/quenby_playerprefvalue.h"

#include "prefsdb/PrefColumn.h"
#include "prefsdb/PrefTypes.h"

PrefValue quenby_playerprefvalue::ValueOf(const PrefTypeInfo& type) const {
  return PrefColumn::Decode(type, Column(type.columnNumber));
}

void quenby_playerprefvalue::SetValue(const PrefTypeInfo& type, const PrefValue& value) {
  SetColumn(type.columnNumber, PrefColumn::Encode(value));
}

PrefValue quenby_playerprefvalue::Value(std::string_view typeName) const {
  // The name must be one PrefTypes knows, because the pointer is dereferenced directly.
  return ValueOf(*PrefTypes::Find(typeName));
}

void quenby_playerprefvalue::Set(std::string_view typeName, PrefValue value) {
  SetValue(*PrefTypes::Find(typeName), value);
}

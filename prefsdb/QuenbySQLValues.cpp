// The value operations of QuenbySQL: reads, writes, deletes and copies.
#include <stdexcept>

#include "engine/core/Log.h"
#include "prefsdb/PrefColumn.h"
#include "prefsdb/PrefTypes.h"
#include "prefsdb/QuenbySQL.h"
#include "prefsdb/SqlLiteral.h"
#include "prefsdb/quenby_playerpref.h"
#include "prefsdb/quenby_playerprefvalue.h"
#include "prefsdb/quenby_pref.h"

namespace {

constexpr std::string_view kAssociationSelect =
    "Select * from PlayerPref where PlayerID={0} and PrefID={1}";
// {0} is a column name, from getColName or the type's record, while {1} to {3} are values already
// rendered as SQL text.
constexpr std::string_view kValueInsert =
    "Insert into PlayerPrefValue (PlayerPrefID, Seq, {0}) values ({1},{2},{3})";
constexpr std::string_view kAssociationInsert =
    "Insert into PlayerPref (PlayerID, PrefID) values ({0},{1})";

// Seq holds an element's position, so without this ordering an array could come back shuffled.
std::string OrderedValues(int association) {
  return "Select * from PlayerPrefValue where PlayerPrefID=" + std::to_string(association) +
         " Order By Seq";
}

}  // namespace

// Decodes whatever result_ holds now, so the caller must have just run a PlayerPrefValue select.
// The shape follows the row count: one row gives a plain value, more give an array in row order.
// An array stored with a single element therefore reads back as that element.
PrefValue QuenbySQL::ResultValues(const PrefTypeInfo& type) const {
  // Straight from the value column: no record per row on this hot path.
  const int column = result_.ColumnIndexOf(type.columnNumber);
  if (column < 0) return {};
  const std::size_t rows = result_.RowCount();
  if (rows == 1) return PrefColumn::Decode(type, result_.Value(0, column));
  PrefValue::Array items;
  items.reserve(rows);
  for (std::size_t r = 0; r < rows; ++r) items.push_back(PrefColumn::Decode(type, result_.Value(r, column)));
  return items;
}

// Runs up to two further selects for each declared preference. One the player has no association
// for is left out of the map, while an association without stored rows yields an entry with an
// empty value. Use the map only when this returns true.
bool QuenbySQL::PlayerGet(int PlayerID, std::map<std::string, PrefValue>& values) {
  values.clear();
  if (!Ready() || !Run("Select * from Pref") || result_.RowCount() == 0) return false;
  try {
    // Rows is evaluated once, before the body runs, so the selects inside may overwrite result_
    // without disturbing the loop.
    for (const quenby_pref& pref : result_.Rows<quenby_pref>()) {
      const PrefTypeInfo& type = TypeNamed(pref.Type());
      if (!Run(Fill(kAssociationSelect, {tostring(PlayerID), tostring(pref.ID())}))) return false;
      auto association = result_.Row<quenby_playerpref>(0);
      if (!association) continue;
      if (!Run(OrderedValues(association->ID()))) return false;
      // Zero rows must be caught here: ResultValues would turn them into an empty array rather
      // than an empty value.
      PrefValue value = result_.RowCount() == 0 ? PrefValue{} : ResultValues(type);
      // A key declared twice keeps its first declaration, as single reads do.
      values.try_emplace(pref.Title(), std::move(value));
    }
  } catch (const std::invalid_argument& e) {
    engine::Log::Error(e.what());
    values.clear();
    return false;
  }
  return true;
}

// Chains three selects: the key finds the Pref row, its ID and the player find the association,
// and that ID finds the values. False covers both an undeclared key and one with nothing stored,
// and value is then empty.
bool QuenbySQL::PlayerGet(int PlayerID, const std::string& key, PrefValue& value) {
  value = {};
  if (!Ready() || !Run("Select * from Pref where Title=" + tostring(key))) return false;
  auto pref = result_.Row<quenby_pref>(0);
  if (!pref) return false;
  const PrefTypeInfo* type = PrefTypes::Find(pref->Type());
  if (!type) {
    engine::Log::Error("'" + pref->Type() + "' is not a preference type");
    return false;
  }
  if (!Run(Fill(kAssociationSelect, {tostring(PlayerID), tostring(pref->ID())}))) return false;
  auto association = result_.Row<quenby_playerpref>(0);
  if (!association || !Run(OrderedValues(association->ID())) || result_.RowCount() == 0)
    return false;
  value = ResultValues(*type);
  return true;
}

// Follows the same chain as the whole-key read, but the last select also fixes Seq. With 7, 8, 9
// stored at Seq 0, 1, 2, asking for seq 1 matches one row and gives a plain 8.
bool QuenbySQL::PlayerGet(int PlayerID, const std::string& key, int seq, PrefValue& value) {
  value = {};
  if (!Ready() || !Run("Select * from Pref where Title=" + tostring(key))) return false;
  auto pref = result_.Row<quenby_pref>(0);
  if (!pref) return false;
  const PrefTypeInfo* type = PrefTypes::Find(pref->Type());
  if (!type) {
    engine::Log::Error("'" + pref->Type() + "' is not a preference type");
    return false;
  }
  if (!Run(Fill(kAssociationSelect, {tostring(PlayerID), tostring(pref->ID())}))) return false;
  auto association = result_.Row<quenby_playerpref>(0);
  if (!association ||
      !Run(Fill("Select * from PlayerPrefValue where PlayerPrefID={0} and Seq={1}",
                {tostring(association->ID()), tostring(seq)})) ||
      result_.RowCount() == 0)
    return false;
  value = ResultValues(*type);
  return true;
}

// Finds the player's link to a preference or creates it. The existed flag lets callers skip the
// value delete, since a link just inserted has no rows yet.
int QuenbySQL::Association(int PlayerID, int PrefID, bool& existed) {
  Must(Fill(kAssociationSelect, {tostring(PlayerID), tostring(PrefID)}));
  if (auto row = result_.Row<quenby_playerpref>(0)) {
    existed = true;
    return row->ID();
  }
  existed = false;
  Must(Fill(kAssociationInsert, {tostring(PlayerID), tostring(PrefID)}));
  return static_cast<int>(result_.LastInsertId());
}

bool QuenbySQL::PlayerSet(int PlayerID, const std::string& key, const PrefValue& value) {
  if (value.IsArray()) return PlayerSetArray(PlayerID, key, value);
  return PlayerSet(PlayerID, key, value, 0);
}

bool QuenbySQL::PlayerSet(int PlayerID, const std::string& key, const PrefValue& value, int seq) {
  return Transaction(kSetFailed, [&] {
    Must("Select * from Pref where Title=" + tostring(key));
    auto pref = result_.Row<quenby_pref>(0);
    if (!pref) return Step::NotFound;
    isValid(pref->Type(), value);
    std::string column = getColName(pref->Type());
    bool existed = false;
    int association = Association(PlayerID, pref->ID(), existed);
    // Replaces just the row at seq: with 1, 2, 3 stored, writing 9 at seq 1 gives 1, 9, 3.
    if (existed)
      Must(Fill("Delete from PlayerPrefValue where PlayerPrefID={0} and Seq={1}",
                {tostring(association), tostring(seq)}));
    // An empty value stops after the delete, which clears that position but keeps the association.
    if (!value.IsNone())
      Must(Fill(kValueInsert, {column, tostring(association), tostring(seq), tostring(value)}));
    return Step::Done;
  });
}

// Stores the elements isValidArray puts in outVals, not the caller's originals. A rejected array
// ends as NotFound, just like an undeclared key.
bool QuenbySQL::PlayerSetArray(int PlayerID, const std::string& key, const PrefValue& value) {
  return Transaction(kSetFailed, [&] {
    Must("Select * from Pref where Title=" + tostring(key));
    auto pref = result_.Row<quenby_pref>(0);
    if (!pref) return Step::NotFound;
    PrefValue outVals;
    if (!isValidArray(pref->Type(), value, outVals)) return Step::NotFound;
    std::string column = getColName(pref->Type());
    bool existed = false;
    int association = Association(PlayerID, pref->ID(), existed);
    // Every position goes, so that writing two elements over five leaves no old Seq 2 to 4 behind.
    if (existed) Must("Delete from PlayerPrefValue where PlayerPrefID=" + tostring(association));
    const PrefValue::Array& items = *outVals.AsArray();
    for (std::size_t i = 0; i < items.size(); ++i)
      Must(Fill(kValueInsert, {column, tostring(association), tostring(static_cast<int>(i)),
                               tostring(items[i])}));
    return Step::Done;
  });
}

// Values are tied to a player only through their association's ID, and the tables declare no
// cascade, so the value rows must go before the PlayerPref rows.
bool QuenbySQL::PlayerDeleteAll(int PlayerID) {
  return Transaction(nullptr, [&] {
    Must("Select * from PlayerPref where PlayerID=" + tostring(PlayerID));
    for (const auto& association : result_.Rows<quenby_playerpref>())
      Must("Delete from PlayerPrefValue where PlayerPrefID=" + tostring(association.ID()));
    Must("Delete from PlayerPref where PlayerID=" + tostring(PlayerID));
    return Step::Done;
  });
}

// Leaves the PlayerPref rows in place, so a later full read still lists these keys, with empty
// values.
bool QuenbySQL::PlayerDeleteValues(int PlayerID) {
  return Transaction(nullptr, [&] {
    Must("Select * from PlayerPref where PlayerID=" + tostring(PlayerID));
    for (const auto& association : result_.Rows<quenby_playerpref>())
      Must("Delete from PlayerPrefValue where PlayerPrefID=" + tostring(association.ID()));
    return Step::Done;
  });
}

bool QuenbySQL::PlayerDeleteKey(int PlayerID, const std::string& key) {
  return Transaction(nullptr, [&] {
    // Both tables have an ID column. Results number columns by their table of origin, which is how
    // the record below gets the association's ID and not the preference's.
    Must(Fill("Select * from Pref, PlayerPref where Pref.ID=PrefID and PlayerID={0} and Title={1}",
              {tostring(PlayerID), tostring(key)}));
    auto association = result_.Row<quenby_playerpref>(0);
    if (!association) return Step::Failed;
    std::string id = tostring(association->ID());
    Must("Delete from PlayerPrefValue where PlayerPrefID=" + id);
    Must("Delete from PlayerPref where ID=" + id);
    return Step::Done;
  });
}

// Needs no Transaction, since it writes with a single statement. Finding no association counts as
// success here, whereas PlayerDeleteKey ends with Step::Failed.
bool QuenbySQL::PlayerDeleteKeyValues(int PlayerID, const std::string& key) {
  if (!Ready()) return false;
  if (!Run(Fill("Select * from PlayerPref, Pref where Pref.ID=PrefID and PlayerID={0} and Title={1}",
                {tostring(PlayerID), tostring(key)})))
    return false;
  auto association = result_.Row<quenby_playerpref>(0);
  if (!association) return true;
  return Run("Delete from PlayerPrefValue where PlayerPrefID=" + tostring(association->ID()));
}

// CopyID is the source and PlayerID the target. Preferences the source has no association for are
// skipped, and each copied row keeps its Seq, so arrays stay in order.
bool QuenbySQL::CopyPlayerValues(int PlayerID, int CopyID) {
  return Transaction(kCopyFailed, [&] {
    SqlResult inserts;  // keeps the rows being copied readable in result_
    Must("Select * from Pref");
    std::vector<quenby_pref> prefs = result_.Rows<quenby_pref>();
    if (prefs.empty()) return Step::NotFound;
    for (const quenby_pref& pref : prefs) {
      const PrefTypeInfo& type = TypeNamed(pref.Type());
      Must(Fill(kAssociationSelect, {tostring(CopyID), tostring(pref.ID())}));
      auto source = result_.Row<quenby_playerpref>(0);
      if (!source) continue;
      Must(Fill(kAssociationInsert, {tostring(PlayerID), tostring(source->PrefID())}), inserts);
      // Taken now because the value inserts below also go through inserts and replace its last ID.
      std::string target = tostring(static_cast<int>(inserts.LastInsertId()));
      Must(OrderedValues(source->ID()));
      for (const auto& row : result_.Rows<quenby_playerprefvalue>())
        // The stored cell is copied as it is, so the copy is exact.
        Must(Fill(kValueInsert, {type.column, target, tostring(row.Seq()),
                                 SqlLiteral::Of(row.Column(type.columnNumber))}),
             inserts);
    }
    return Step::Done;
  });
}

/*
 * Supplies the SQL that builds an empty preference database and maps a result column's table and
 * column of origin to a fixed number. SqlExecutor runs the statements in order when a file's
 * version is below kVersion, and asks for both numbers of each column a statement returns. Columns
 * are thus known by origin, so aliases and joins do not confuse them. The tables are constexpr, so
 * lookups need no setup and share no mutable state.
 */
#include "prefsdb/QuenbySchema.h"

#include <array>

#include "prefsdb/quenby_player.h"
#include "prefsdb/quenby_playerpref.h"
#include "prefsdb/quenby_playerprefvalue.h"
#include "prefsdb/quenby_pref.h"

namespace {

// FloatVal has no declared type on purpose: a REAL column turns -0.0 into 0.
constexpr std::array<std::string_view, 8> kCreate{
    "CREATE TABLE IF NOT EXISTS Player (ID INTEGER PRIMARY KEY, Title TEXT)",
    "CREATE TABLE IF NOT EXISTS Pref (ID INTEGER PRIMARY KEY, Title TEXT, Type TEXT)",
    "CREATE TABLE IF NOT EXISTS PlayerPref (ID INTEGER PRIMARY KEY, PlayerID INTEGER, "
    "PrefID INTEGER)",
    "CREATE TABLE IF NOT EXISTS PlayerPrefValue (PlayerPrefID INTEGER, Seq INTEGER, "
    "StringVal TEXT, IntVal INTEGER, BoolVal INTEGER, V2Val TEXT, V3Val TEXT, V4Val TEXT, "
    "GoVal TEXT, FloatVal, LongVal INTEGER, ByteVal INTEGER, DateVal TEXT, ColVal TEXT, "
    "QuatVal TEXT, RectVal TEXT, SpriteVal TEXT, ResVal TEXT)",
    "CREATE INDEX IF NOT EXISTS PrefTitle ON Pref (Title)",
    "CREATE INDEX IF NOT EXISTS PlayerPrefPlayerPref ON PlayerPref (PlayerID, PrefID)",
    "CREATE INDEX IF NOT EXISTS PlayerPrefValueSeq ON PlayerPrefValue (PlayerPrefID, Seq)",
    "INSERT INTO Player (ID, Title) SELECT 1, 'Default' "
    "WHERE NOT EXISTS (SELECT 1 FROM Player WHERE ID = 1)",
};

struct Numbered {
  std::string_view table, column;
  int number;
};

using V = quenby_playerprefvalue;
// A column added to kCreate needs an entry here, or results carry it with number -1. Keep the
// array size in step: one larger than the list still compiles and leaves blank entries numbered 0.
constexpr std::array<Numbered, 26> kColumns{{
    {"Player", "ID", quenby_player::kID},
    {"Player", "Title", quenby_player::kTitle},
    {"Pref", "ID", quenby_pref::kID},
    {"Pref", "Title", quenby_pref::kTitle},
    {"Pref", "Type", quenby_pref::kType},
    {"PlayerPref", "ID", quenby_playerpref::kID},
    {"PlayerPref", "PlayerID", quenby_playerpref::kPlayerID},
    {"PlayerPref", "PrefID", quenby_playerpref::kPrefID},
    {"PlayerPrefValue", "PlayerPrefID", V::kPlayerPrefID},
    {"PlayerPrefValue", "Seq", V::kSeq},
    {"PlayerPrefValue", "StringVal", V::kStringVal},
    {"PlayerPrefValue", "IntVal", V::kIntVal},
    {"PlayerPrefValue", "BoolVal", V::kBoolVal},
    {"PlayerPrefValue", "V2Val", V::kV2Val},
    {"PlayerPrefValue", "V3Val", V::kV3Val},
    {"PlayerPrefValue", "V4Val", V::kV4Val},
    {"PlayerPrefValue", "GoVal", V::kGoVal},
    {"PlayerPrefValue", "FloatVal", V::kFloatVal},
    {"PlayerPrefValue", "LongVal", V::kLongVal},
    {"PlayerPrefValue", "ByteVal", V::kByteVal},
    {"PlayerPrefValue", "DateVal", V::kDateVal},
    {"PlayerPrefValue", "ColVal", V::kColVal},
    {"PlayerPrefValue", "QuatVal", V::kQuatVal},
    {"PlayerPrefValue", "RectVal", V::kRectVal},
    {"PlayerPrefValue", "SpriteVal", V::kSpriteVal},
    {"PlayerPrefValue", "ResVal", V::kResVal},
}};

// ID is the rowid of the first three tables; the last has only its own.
constexpr std::array<Numbered, 4> kRowIds{{
    {"Player", "ID", quenby_player::kRowId},
    {"Pref", "ID", quenby_pref::kRowId},
    {"PlayerPref", "ID", quenby_playerpref::kRowId},
    {"PlayerPrefValue", "rowid", V::kRowId},
}};

}  // namespace

// Order matters, as the indexes and the default player need their tables first. A file already at
// kVersion does not run these again, so editing a CREATE TABLE alone does not reach it.
std::span<const std::string_view> QuenbySchema::CreateStatements() { return kCreate; }

int QuenbySchema::ColumnNumber(std::string_view table, std::string_view column) {
  // Called for every column of every result: the four table names differ in
  // length, so one comparison of lengths rules out the other tables.
  for (const auto& c : kColumns)
    if (c.table.size() == table.size() && c.column == column && c.table == table) return c.number;
  return -1;
}

// Answers in addition to ColumnNumber: PlayerPref.ID yields kID there and kRowId here.
// PlayerPrefValue matches only when a query names its rowid, because Select * leaves it out.
int QuenbySchema::RowIdNumber(std::string_view table, std::string_view column) {
  for (const auto& c : kRowIds)
    if (c.table == table && c.column == column) return c.number;
  return -1;
}

/*
 * Remembers one selected player and passes that player's number to a QuenbySQL store with each key
 * operation. Selecting a player fills Name and ID; the later reads, writes and deletes use ID as
 * it stands. The Set overloads wrap their argument in a PrefValue and meet in the two Forward
 * methods, which call PlayerSet. Most calls reach the store through Sql(), which creates one when
 * there is none, so using the object after Close opens the database again. Save and OpenAsync are
 * the exceptions and work just on a store that already exists.
 */
#include "prefsdb/Quenby.h"

#include "engine/core/Log.h"

Quenby::Quenby() : sql_(std::make_unique<QuenbySQL>()) {}

// The delegated constructor creates the store first, so the lookup in the body already has an open
// database to ask.
Quenby::Quenby(const std::string& PlayerName) : Quenby() { GetPlayerByName(PlayerName); }

Quenby::Quenby(int PlayerID) : Quenby() { GetPlayerByID(PlayerID); }

// No player is selected here: ID stays 0 until one of the GetPlayerBy methods is called, which
// should wait until OpenAsync has reported success.
Quenby::Quenby(engine::Component& owner) : sql_(std::make_unique<QuenbySQL>(owner)) {}

// Closing discards changes that were not committed, so with auto-save off, call Save before the
// object goes away.
Quenby::~Quenby() { Close(); }

// After Close there is no store, so nothing is started and the callback is not called. Call Open
// first in that case.
void Quenby::OpenAsync(std::function<void(bool)> callback) {
  if (sql_) sql_->OpenAsync(std::move(callback));
}

// Creates the store on demand with the default constructor, which opens the database at once. A
// store made here is not bound to a component, even if the first one was.
QuenbySQL& Quenby::Sql() {
  if (!sql_) sql_ = std::make_unique<QuenbySQL>();
  return *sql_;
}

// Name takes the requested text whatever the outcome. ID becomes 0 when the store cannot answer,
// so check ID and not Name to see whether the selection worked.
void Quenby::GetPlayerByName(const std::string& PlayerName) {
  Name = PlayerName;
  ID = Sql().GetPlayerByName(PlayerName);
}

// Name becomes "UNKNOWN" when the store finds no such player, while ID takes the given number in
// either case.
void Quenby::GetPlayerByID(int PlayerID) {
  Name = Sql().GetPlayerByID(PlayerID);
  ID = PlayerID;
}

int Quenby::GetAllPlayers(std::vector<quenby_player>& Players) { return Sql().GetAllPlayers(Players); }
int Quenby::GetPlayerCount() { return Sql().GetPlayerCount(); }

// Player 1 serves as the source of the defaults: with ID 7 the call is CopyPlayerValues(7, 1),
// target first and source second. Without a selected player there is no target, so the copy is
// refused.
bool Quenby::SetDefaults() {
  if (ID == 0) return false;
  return Sql().CopyPlayerValues(ID, 1);
}

// The key calls pass ID without checking it, so a player should be selected before they are used.
bool Quenby::HasKey(const std::string& key) { return Sql().PlayerHasKey(ID, key); }
bool Quenby::DeleteAll() { return Sql().PlayerDeleteAll(ID); }
bool Quenby::DeleteAllValues() { return Sql().PlayerDeleteValues(ID); }
bool Quenby::DeleteKey(const std::string& key) { return Sql().PlayerDeleteKey(ID, key); }

// An empty optional means the read failed, while an empty map means it succeeded and found no
// keys.
std::optional<std::map<std::string, PrefValue>> Quenby::Get() {
  std::map<std::string, PrefValue> values;
  if (!Sql().PlayerGet(ID, values)) return std::nullopt;
  return values;
}

// A failed read gives none, the same result as a key that holds none. Where the difference
// matters, use the overload without a key, which reports failure separately.
PrefValue Quenby::Get(const std::string& key) {
  PrefValue value;
  if (!Sql().PlayerGet(ID, key, value)) return {};
  return value;
}

PrefValue Quenby::Get(const std::string& key, int seq) {
  PrefValue value;
  if (!Sql().PlayerGet(ID, key, seq, value)) return {};
  return value;
}

// Without a position the store decides by the value: a single value goes to position 0, and an
// array is stored as a whole.
bool Quenby::Forward(const std::string& key, const PrefValue& value) {
  return Sql().PlayerSet(ID, key, value);
}

// Writes just the one position; a none value would remove it.
bool Quenby::Forward(const std::string& key, const PrefValue& value, int seq) {
  return Sql().PlayerSet(ID, key, value, seq);
}

// The overload picked by the argument's static type fixes the stored kind. The number 5 becomes
// Int as std::int32_t, Long as std::int64_t and Byte as std::uint8_t, with no conversion
// afterwards to suit the key's declared type.
bool Quenby::Set(const std::string& key, const std::string& value) { return Forward(key, PrefValue(value)); }
bool Quenby::Set(const std::string& key, std::int32_t value) { return Forward(key, PrefValue(value)); }
bool Quenby::Set(const std::string& key, bool value) { return Forward(key, PrefValue(value)); }
bool Quenby::Set(const std::string& key, glm::vec2 value) { return Forward(key, PrefValue(value)); }
bool Quenby::Set(const std::string& key, glm::vec3 value) { return Forward(key, PrefValue(value)); }
bool Quenby::Set(const std::string& key, glm::vec4 value) { return Forward(key, PrefValue(value)); }
bool Quenby::Set(const std::string& key, float value) { return Forward(key, PrefValue(value)); }
bool Quenby::Set(const std::string& key, std::uint8_t value) { return Forward(key, PrefValue(value)); }
bool Quenby::Set(const std::string& key, std::int64_t value) { return Forward(key, PrefValue(value)); }
bool Quenby::Set(const std::string& key, const SceneObjectRef& value) { return Forward(key, PrefValue(value)); }
bool Quenby::Set(const std::string& key, PrefDateTime value) { return Forward(key, PrefValue(value)); }
bool Quenby::Set(const std::string& key, PrefColor value) { return Forward(key, PrefValue(value)); }
bool Quenby::Set(const std::string& key, glm::quat value) { return Forward(key, PrefValue(value)); }
bool Quenby::Set(const std::string& key, PrefRect value) { return Forward(key, PrefValue(value)); }
bool Quenby::Set(const std::string& key, const SpriteRef& value) { return Forward(key, PrefValue(value)); }
bool Quenby::Set(const std::string& key, const EngineObjectRef& value) { return Forward(key, PrefValue(value)); }

// The vector overloads use PrefValue's template constructor, which copies each element into its
// own PrefValue. A vector of "a" and "b" becomes an Array of two String values, and an empty
// vector becomes an empty Array, which is not the same as none.
bool Quenby::Set(const std::string& key, const std::vector<std::string>& values) {
  return Forward(key, PrefValue(values));
}
bool Quenby::Set(const std::string& key, const std::vector<std::int32_t>& values) {
  return Forward(key, PrefValue(values));
}
// Iterating a const std::vector<bool> yields plain bool values, so the packed storage needs no
// special handling here.
bool Quenby::Set(const std::string& key, const std::vector<bool>& values) {
  return Forward(key, PrefValue(values));
}
bool Quenby::Set(const std::string& key, const std::vector<glm::vec2>& values) {
  return Forward(key, PrefValue(values));
}
bool Quenby::Set(const std::string& key, const std::vector<glm::vec3>& values) {
  return Forward(key, PrefValue(values));
}
bool Quenby::Set(const std::string& key, const std::vector<glm::vec4>& values) {
  return Forward(key, PrefValue(values));
}
bool Quenby::Set(const std::string& key, const std::vector<float>& values) {
  return Forward(key, PrefValue(values));
}
bool Quenby::Set(const std::string& key, const std::vector<std::uint8_t>& values) {
  return Forward(key, PrefValue(values));
}
bool Quenby::Set(const std::string& key, const std::vector<std::int64_t>& values) {
  return Forward(key, PrefValue(values));
}
bool Quenby::Set(const std::string& key, const std::vector<SceneObjectRef>& values) {
  return Forward(key, PrefValue(values));
}
bool Quenby::Set(const std::string& key, const std::vector<PrefDateTime>& values) {
  return Forward(key, PrefValue(values));
}
bool Quenby::Set(const std::string& key, const std::vector<PrefColor>& values) {
  return Forward(key, PrefValue(values));
}
bool Quenby::Set(const std::string& key, const std::vector<glm::quat>& values) {
  return Forward(key, PrefValue(values));
}
bool Quenby::Set(const std::string& key, const std::vector<PrefRect>& values) {
  return Forward(key, PrefValue(values));
}
bool Quenby::Set(const std::string& key, const std::vector<SpriteRef>& values) {
  return Forward(key, PrefValue(values));
}
bool Quenby::Set(const std::string& key, const std::vector<EngineObjectRef>& values) {
  return Forward(key, PrefValue(values));
}

// The overloads with seq address one element of a key. They take single values only; a whole array
// goes through the overloads without a position.
bool Quenby::Set(const std::string& key, const std::string& value, int seq) {
  return Forward(key, PrefValue(value), seq);
}
bool Quenby::Set(const std::string& key, std::int32_t value, int seq) {
  return Forward(key, PrefValue(value), seq);
}
bool Quenby::Set(const std::string& key, bool value, int seq) {
  return Forward(key, PrefValue(value), seq);
}
bool Quenby::Set(const std::string& key, glm::vec2 value, int seq) {
  return Forward(key, PrefValue(value), seq);
}
bool Quenby::Set(const std::string& key, glm::vec3 value, int seq) {
  return Forward(key, PrefValue(value), seq);
}
bool Quenby::Set(const std::string& key, glm::vec4 value, int seq) {
  return Forward(key, PrefValue(value), seq);
}
bool Quenby::Set(const std::string& key, float value, int seq) {
  return Forward(key, PrefValue(value), seq);
}
bool Quenby::Set(const std::string& key, std::uint8_t value, int seq) {
  return Forward(key, PrefValue(value), seq);
}
bool Quenby::Set(const std::string& key, std::int64_t value, int seq) {
  return Forward(key, PrefValue(value), seq);
}
bool Quenby::Set(const std::string& key, const SceneObjectRef& value, int seq) {
  return Forward(key, PrefValue(value), seq);
}
bool Quenby::Set(const std::string& key, PrefDateTime value, int seq) {
  return Forward(key, PrefValue(value), seq);
}
bool Quenby::Set(const std::string& key, PrefColor value, int seq) {
  return Forward(key, PrefValue(value), seq);
}
bool Quenby::Set(const std::string& key, glm::quat value, int seq) {
  return Forward(key, PrefValue(value), seq);
}
bool Quenby::Set(const std::string& key, PrefRect value, int seq) {
  return Forward(key, PrefValue(value), seq);
}
bool Quenby::Set(const std::string& key, const SpriteRef& value, int seq) {
  return Forward(key, PrefValue(value), seq);
}
bool Quenby::Set(const std::string& key, const EngineObjectRef& value, int seq) {
  return Forward(key, PrefValue(value), seq);
}

// The text is copied into a std::string, so the pointer must not be null and need only stay valid
// during the call.
bool Quenby::Set(const std::string& key, const char* value) { return Forward(key, PrefValue(value)); }
bool Quenby::Set(const std::string& key, const char* value, int seq) {
  return Forward(key, PrefValue(value), seq);
}

// The setting lives in the store, not in this object. A store created later by Open or Sql()
// starts with auto-save on, so repeat the call after reopening.
void Quenby::AutoSave(bool save) { Sql().AutoSave(save); }

// Does not go through Sql(), because a store created just now would have no pending changes to
// commit.
void Quenby::Save() {
  if (!sql_) {
    engine::Log::Error("Database is not open");
    return;
  }
  sql_->Save();
}

// The old store is closed before the new one is made, so uncommitted changes are lost and the two
// never have the database open together. Name and ID keep their values, so the same player stays
// selected.
void Quenby::Open() {
  Close();
  sql_ = std::make_unique<QuenbySQL>();
}

// Resetting the pointer is what marks the object as closed for Sql(), Save and OpenAsync. A second
// call finds no store and does nothing.
void Quenby::Close() {
  if (sql_) sql_->Close();
  sql_.reset();
}

/*
 * Offers typed access to the preferences of one player at a time. A caller constructs the object,
 * selects a player by name or number, and then reads and writes by key, optionally with a position
 * inside an array. The Set overloads turn C++ types into PrefValue, so the store behind them deals
 * with a single value type. Name and ID are public state that the selection methods fill, and the
 * key operations use ID as it is at the moment of the call.
 */
#pragma once
// The preference database for one selected player: every call goes to its
// own store with the selected player's number.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "prefsdb/QuenbySQL.h"

// Owns its store alone and does no locking of its own.
class Quenby {
 public:
  // Set together with ID by the selection methods; writing one by hand leaves the other unchanged.
  std::optional<std::string> Name;  // none until a player is selected
  int ID = 0;                       // 0 while no player is selected

  // Opens the database at once but selects no player.
  Quenby();
  explicit Quenby(const std::string& PlayerName);
  explicit Quenby(int PlayerID);
  // Bound to a component; open with OpenAsync.
  explicit Quenby(engine::Component& owner);
  // Uncommitted changes are discarded, not saved.
  ~Quenby();
  // Copying is ruled out because the store has exactly one owner.
  Quenby(const Quenby&) = delete;
  Quenby& operator=(const Quenby&) = delete;

  // Only when the store exists; the callback gets true on success.
  void OpenAsync(std::function<void(bool)> callback);

  // Creates the player when the name is new, so a misspelt name adds a player instead of failing.
  void GetPlayerByName(const std::string& PlayerName);
  void GetPlayerByID(int PlayerID);
  // Replaces the contents of Players and returns their number; 0 can mean either no players or a
  // failed query.
  int GetAllPlayers(std::vector<quenby_player>& Players);
  int GetPlayerCount();

  // Copies player 1's values to the selected player; false when none is selected.
  bool SetDefaults();
  bool HasKey(const std::string& key);
  bool DeleteAll();
  bool DeleteAllValues();
  bool DeleteKey(const std::string& key);

  // None when the read fails.
  std::optional<std::map<std::string, PrefValue>> Get();
  // Gives none when the read fails; test with IsNone before using the value.
  PrefValue Get(const std::string& key);
  PrefValue Get(const std::string& key, int seq);

  // Single values, arrays, then single values at a position.
  bool Set(const std::string& key, const std::string& value);
  // Numeric arguments must have one of the listed types exactly. A plain 1.5 is a double, which
  // converts equally well to several overloads and does not compile; write 1.5f.
  bool Set(const std::string& key, std::int32_t value);
  bool Set(const std::string& key, bool value);
  bool Set(const std::string& key, glm::vec2 value);
  bool Set(const std::string& key, glm::vec3 value);
  bool Set(const std::string& key, glm::vec4 value);
  bool Set(const std::string& key, float value);
  bool Set(const std::string& key, std::uint8_t value);
  bool Set(const std::string& key, std::int64_t value);
  bool Set(const std::string& key, const SceneObjectRef& value);
  bool Set(const std::string& key, PrefDateTime value);
  bool Set(const std::string& key, PrefColor value);
  bool Set(const std::string& key, glm::quat value);
  bool Set(const std::string& key, PrefRect value);
  bool Set(const std::string& key, const SpriteRef& value);
  bool Set(const std::string& key, const EngineObjectRef& value);

  // Stores the vector as one array value under the key, keeping the order of its elements.
  bool Set(const std::string& key, const std::vector<std::string>& values);
  bool Set(const std::string& key, const std::vector<std::int32_t>& values);
  bool Set(const std::string& key, const std::vector<bool>& values);
  bool Set(const std::string& key, const std::vector<glm::vec2>& values);
  bool Set(const std::string& key, const std::vector<glm::vec3>& values);
  bool Set(const std::string& key, const std::vector<glm::vec4>& values);
  bool Set(const std::string& key, const std::vector<float>& values);
  bool Set(const std::string& key, const std::vector<std::uint8_t>& values);
  bool Set(const std::string& key, const std::vector<std::int64_t>& values);
  bool Set(const std::string& key, const std::vector<SceneObjectRef>& values);
  bool Set(const std::string& key, const std::vector<PrefDateTime>& values);
  bool Set(const std::string& key, const std::vector<PrefColor>& values);
  bool Set(const std::string& key, const std::vector<glm::quat>& values);
  bool Set(const std::string& key, const std::vector<PrefRect>& values);
  bool Set(const std::string& key, const std::vector<SpriteRef>& values);
  bool Set(const std::string& key, const std::vector<EngineObjectRef>& values);

  // The last argument is the position, so Set("k", 3, 0) stores the Int 3 at position 0.
  bool Set(const std::string& key, const std::string& value, int seq);
  bool Set(const std::string& key, std::int32_t value, int seq);
  bool Set(const std::string& key, bool value, int seq);
  bool Set(const std::string& key, glm::vec2 value, int seq);
  bool Set(const std::string& key, glm::vec3 value, int seq);
  bool Set(const std::string& key, glm::vec4 value, int seq);
  bool Set(const std::string& key, float value, int seq);
  bool Set(const std::string& key, std::uint8_t value, int seq);
  bool Set(const std::string& key, std::int64_t value, int seq);
  bool Set(const std::string& key, const SceneObjectRef& value, int seq);
  bool Set(const std::string& key, PrefDateTime value, int seq);
  bool Set(const std::string& key, PrefColor value, int seq);
  bool Set(const std::string& key, glm::quat value, int seq);
  bool Set(const std::string& key, PrefRect value, int seq);
  bool Set(const std::string& key, const SpriteRef& value, int seq);
  bool Set(const std::string& key, const EngineObjectRef& value, int seq);

  // A text literal would otherwise pick the bool overloads.
  bool Set(const std::string& key, const char* value);
  bool Set(const std::string& key, const char* value, int seq);

  // With false, successful writes stay pending until Save, and Close drops them.
  void AutoSave(bool save);
  // Logs an error when there is no store instead of opening one.
  void Save();
  // Closes, then opens a fresh store at once.
  void Open();
  // Not final: the next call that needs the store opens the database again.
  void Close();

  // Null after Close. The pointer is borrowed and dangles once Close, Open or the destructor has
  // run, so do not keep it.
  QuenbySQL* Store() { return sql_.get(); }

 private:
  // Gives the store, creating it first when there is none.
  QuenbySQL& Sql();
  // Shared end point of the Set overloads; uses the selected ID.
  bool Forward(const std::string& key, const PrefValue& value);
  bool Forward(const std::string& key, const PrefValue& value, int seq);

  // Null means closed.
  std::unique_ptr<QuenbySQL> sql_;
};

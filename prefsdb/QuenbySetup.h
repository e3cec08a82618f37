#pragma once
// Administration of the preference database: declaring, renaming and
// removing preferences, and adding, renaming and removing players.
#include <memory>
#include <string>

#include "prefsdb/QuenbySQL.h"

class QuenbySetup {
 public:
  // Opens the database at once.
  QuenbySetup();
  // Bound to a component; the database opens asynchronously.
  QuenbySetup(engine::Component& owner, std::function<void(bool)> callback);
  ~QuenbySetup();
  QuenbySetup(const QuenbySetup&) = delete;
  QuenbySetup& operator=(const QuenbySetup&) = delete;

  // Each reports true when exactly one row of its table was affected.
  bool AddPref(const std::string& key, const std::string& dataType);
  bool RenamePref(const std::string& oldKey, const std::string& newKey);
  bool DeletePref(const std::string& key);
  bool DeletePref(int prefID);
  bool AddPlayer(const std::string& name);
  bool RenamePlayer(const std::string& oldName, const std::string& newName);
  bool DeletePlayer(const std::string& name);
  bool DeletePlayer(int playerID);
  void Close();

  // The text of the last statement run, and its result.
  const std::string& Query() const { return query_; }
  const SqlResult* Result() const { return result_; }
  QuenbySQL* Store() { return sql_.get(); }

 private:
  QuenbySQL& Sql();
  SqlResult& Run(std::string query);
  bool ExactlyOne(const SqlResult& r);

  std::unique_ptr<QuenbySQL> sql_;
  std::string query_;
  const SqlResult* result_ = nullptr;
};

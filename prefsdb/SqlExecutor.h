#pragma once
// A connection to one named database file in the data folder, running
// statement texts into results, with an auto-commit flag and transactions.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "prefsdb/SqlResult.h"

struct sqlite3;

class SqlExecutor {
 public:
  SqlExecutor() = default;
  // Opens DataDir()/<name>.db at once; check IsOpen().
  explicit SqlExecutor(std::string_view databaseName);
  // Bound to a component: not open until OpenAsync completes.
  explicit SqlExecutor(engine::Component& owner);
  ~SqlExecutor();
  SqlExecutor(const SqlExecutor&) = delete;
  SqlExecutor& operator=(const SqlExecutor&) = delete;

  // Creates the file with its schema when missing. Logs and returns false on
  // failure (an unreadable or foreign file included).
  bool Open(std::string_view databaseName);
  bool IsOpen() const { return db_ != nullptr; }
  // Opened for reading only (a folder or file this process may not write).
  bool ReadOnly() const;

  // Opens on a worker thread; `done` gets the outcome on the main thread,
  // in a frame of the owner's world, unless the owner dies first. Needs the
  // component constructor; otherwise `done(false)` is called at once.
  void OpenAsync(std::string_view databaseName, std::function<void(bool)> done);
  bool Opening() const { return pending_ != nullptr; }
  const std::filesystem::path& FilePath() const { return path_; }

  // Runs exactly one statement. False (with the engine's message in the
  // result) when it is rejected, when the text holds more than one
  // statement, or when the database is not open.
  bool Execute(std::string_view statement, SqlResult& result);

  // With auto-commit off, the first statement opens a transaction that stays
  // open until Commit or Rollback. Switching it back on commits what is
  // pending, so nothing acknowledged is left hanging.
  bool AutoCommit() const { return autoCommit_; }
  bool SetAutoCommit(bool on);
  bool Commit();
  bool Rollback();
  bool InTransaction() const;

  // Sees every statement text before it runs, transaction control included
  // (diagnostics and tests).
  void SetStatementObserver(std::function<void(std::string_view)> observer) {
    observer_ = std::move(observer);
  }

  // Commits first when asked, otherwise discards what is pending.
  void Close(bool commit);

  // Adopts an already opened connection (used by the asynchronous open).
  void Adopt(sqlite3* db, std::filesystem::path path);
  // Opens and prepares a file without touching any executor; on failure
  // returns null and sets error. Safe on any thread.
  static sqlite3* OpenFile(const std::filesystem::path& path, std::string& error);
  static std::filesystem::path PathFor(std::string_view databaseName);

 private:
  struct PendingOpen;
  static engine::Routine DeliverOpen(std::shared_ptr<PendingOpen> op);
  void CancelOpen();
  bool RunSimple(const char* sql, std::string* error = nullptr);
  void SyncTransactionState();

  engine::Ref<engine::Component> owner_;
  std::shared_ptr<PendingOpen> pending_;
  std::function<void(std::string_view)> observer_;

  sqlite3* db_ = nullptr;
  std::filesystem::path path_;
  bool autoCommit_ = true;
  bool ownTransaction_ = false;  // a transaction this executor began
};

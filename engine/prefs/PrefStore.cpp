#include "engine/prefs/PrefStore.h"

#include <sqlite3.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace engine {

namespace {

// Marks a file as ours ("ZdPr"), so a foreign database at our path is not
// mistaken for an empty store and written into.
constexpr int kApplicationId = 0x5A645072;
constexpr int kSchemaVersion = 1;
enum ValueType { kInt = 0, kFloat = 1 };

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"
    " value"  // no declared type: REAL stays REAL, -0.0 included
    ") WITHOUT ROWID";
constexpr const char* kSelect = "SELECT value FROM prefs WHERE key = ?1 AND type = ?2";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";

std::string Timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

}  // namespace

struct PrefStore::Db {
  sqlite3* db = nullptr;
  sqlite3_stmt* getInt = nullptr;
  sqlite3_stmt* setInt = nullptr;
  sqlite3_stmt* getFloat = nullptr;
  sqlite3_stmt* setFloat = nullptr;

  ~Db() { Close(); }
  void Close() {
    for (sqlite3_stmt** s : {&getInt, &setInt, &getFloat, &setFloat}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db) sqlite3_close(db);
    db = nullptr;
  }
  std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  // Runs a statement that yields at most one text; "" when it yields none.
  bool Query(const char* sql, std::string& out, std::string& reason) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
      reason = Error();
      return false;
    }
    out.clear();
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      out = t ? reinterpret_cast<const char*>(t) : "";
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      }
    }
    if (rc != SQLITE_DONE) reason = Error();
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
  }
  bool Exec(const char* sql, std::string& reason) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    reason = msg ? msg : Error();
    sqlite3_free(msg);
    return false;
  }
};

PrefStore::PrefStore() : PrefStore(Paths::DataDir() / kFileName) {}

PrefStore::PrefStore(std::filesystem::path file) : file_(std::move(file)), db_(std::make_unique<Db>()) {
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  std::string reason;
  OpenResult r = Open(file_, reason);
  if (r == OpenResult::Unreadable && std::filesystem::exists(file_, ec)) {
    db_->Close();
    MoveAside(reason);
    r = std::filesystem::exists(file_, ec) ? OpenResult::Failed : Open(file_, reason);
  }
  if (r == OpenResult::Ok) {
    persistent_ = true;
    return;
  }
  // Nothing usable on disk (locked, read-only, could not be moved aside):
  // play this run from memory rather than crash or touch the file.
  db_->Close();
  Log::Error("Preference store " + file_.string() + " cannot be used (" + reason +
             "); settings will not be kept after this run");
  std::string ignored;
  Open(":memory:", ignored);
}

PrefStore::~PrefStore() = default;

PrefStore::OpenResult PrefStore::Open(const std::filesystem::path& file, std::string& reason) {
  Db& d = *db_;
  // What the file's content is to blame for, as opposed to a lock or a full disk.
  auto failed = [&] {
    switch (sqlite3_errcode(d.db) & 0xff) {
      case SQLITE_NOTADB:
      case SQLITE_CORRUPT:
      case SQLITE_CANTOPEN:
      case SQLITE_ERROR:  // a schema that is not ours
        return OpenResult::Unreadable;
      default:
        return OpenResult::Failed;
    }
  };
  if (sqlite3_open_v2(file.c_str(), &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    reason = d.Error();
    return failed();
  }
  sqlite3_busy_timeout(d.db, 2000);
  std::string mode, check, appId, version, tables;
  // Only reads until the file is known to be ours (or empty): a foreign or
  // damaged file must be left exactly as it was.
  if (!d.Query("PRAGMA quick_check", check, reason)) return failed();
  if (check != "ok") {
    reason = "integrity check failed: " + check;
    return OpenResult::Unreadable;
  }
  if (!d.Query("PRAGMA application_id", appId, reason) || !d.Query("PRAGMA user_version", version, reason) ||
      !d.Query("SELECT count(*) FROM sqlite_schema", tables, reason))
    return failed();
  const bool fresh = appId == "0" && tables == "0";
  if (!fresh && appId != std::to_string(kApplicationId)) {
    reason = "not a preference store (application id " + appId + ")";
    return OpenResult::Unreadable;
  }
  if (!fresh && version != std::to_string(kSchemaVersion)) {
    reason = "preference store version " + version + ", this build reads " + std::to_string(kSchemaVersion);
    return OpenResult::Unreadable;
  }
  // WAL with synchronous=NORMAL: a commit is in the OS's hands when the call
  // returns, which is what survives a killed process; the disk sync happens
  // at checkpoints instead of at every write.
  if (!d.Query("PRAGMA journal_mode=WAL", mode, reason)) return failed();
  if (file != ":memory:" && mode != "wal") {
    reason = "cannot use a write-ahead log (journal mode " + mode + ")";
    return OpenResult::Failed;
  }
  if (!d.Exec("PRAGMA synchronous=NORMAL", reason)) return failed();
  if (fresh) {
    const std::string init = "BEGIN; PRAGMA application_id=" + std::to_string(kApplicationId) +
                             "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; " + kCreate + "; COMMIT";
    if (!d.Exec(init.c_str(), reason)) return failed();
  }
  for (auto [slot, sql] : {std::pair{&d.getInt, kSelect}, std::pair{&d.setInt, kUpsert},
                           std::pair{&d.getFloat, kSelect}, std::pair{&d.setFloat, kUpsert}})
    if (sqlite3_prepare_v3(d.db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr) != SQLITE_OK) {
      reason = d.Error();
      return failed();
    }
  sqlite3_bind_int(d.getInt, 2, kInt);
  sqlite3_bind_int(d.setInt, 2, kInt);
  sqlite3_bind_int(d.getFloat, 2, kFloat);
  sqlite3_bind_int(d.setFloat, 2, kFloat);
  return OpenResult::Ok;
}

void PrefStore::MoveAside(const std::string& reason) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path aside = file_;
  aside += ".unreadable-" + Timestamp();
  for (int n = 2; fs::exists(aside, ec); ++n) {
    aside = file_;
    aside += ".unreadable-" + Timestamp() + "-" + std::to_string(n);
  }
  fs::rename(file_, aside, ec);
  if (ec) return;  // the caller sees the file still there and leaves it alone
  // The log belongs to the old file: keep it beside it, or it would be
  // replayed into the new store. The shared-memory index is rebuilt anyway.
  fs::path wal = file_, asideWal = aside, shm = file_;
  wal += "-wal";
  asideWal += "-wal";
  shm += "-shm";
  if (fs::exists(wal, ec)) fs::rename(wal, asideWal, ec);
  fs::remove(shm, ec);
  Log::Warning("Preference store " + file_.string() + " is unreadable (" + reason + "); moved it to " +
               aside.string() + " and starting from defaults");
}

namespace {

bool Step(sqlite3* db, sqlite3_stmt* st, std::string_view key) {
  const int rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc == SQLITE_DONE) return true;
  Log::Error(std::string("Preference write of \"") + std::string(key) + "\" failed: " + sqlite3_errmsg(db));
  return false;
}

}  // namespace

int32_t PrefStore::GetInt(std::string_view key, int32_t defaultValue) const {
  sqlite3_stmt* st = db_->getInt;
  if (!st) return defaultValue;
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  int32_t result = defaultValue;
  if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) == SQLITE_INTEGER) {
    const sqlite3_int64 v = sqlite3_column_int64(st, 0);
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
      result = static_cast<int32_t>(v);
  }
  sqlite3_reset(st);
  return result;
}

void PrefStore::SetInt(std::string_view key, int32_t value) {
  sqlite3_stmt* st = db_->setInt;
  if (!st) return;
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_int(st, 3, value);
  Step(db_->db, st, key);
}

float PrefStore::GetFloat(std::string_view key, float defaultValue) const {
  sqlite3_stmt* st = db_->getFloat;
  if (!st) return defaultValue;
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  float result = defaultValue;
  if (sqlite3_step(st) == SQLITE_ROW) {
    const int type = sqlite3_column_type(st, 0);
    if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) result = static_cast<float>(sqlite3_column_double(st, 0));
    if (type == SQLITE_NULL) result = std::numeric_limits<float>::quiet_NaN();  // SQLite keeps NaN as NULL
  }
  sqlite3_reset(st);
  return result;
}

void PrefStore::SetFloat(std::string_view key, float value) {
  sqlite3_stmt* st = db_->setFloat;
  if (!st) return;
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (std::isnan(value))
    sqlite3_bind_null(st, 3);
  else
    sqlite3_bind_double(st, 3, value);  // every float is exact as a double
  Step(db_->db, st, key);
}

void PrefStore::Save() {
  if (!db_->db || !persistent_) return;
  // A checkpoint syncs the log to disk first, so everything written so far
  // also survives a power cut.
  const int rc = sqlite3_wal_checkpoint_v2(db_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK && rc != SQLITE_BUSY) Log::Error("Preference store save failed: " + db_->Error());
}

}  // namespace engine

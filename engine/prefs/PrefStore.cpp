#include "engine/prefs/PrefStore.h"

#include <sqlite3.h>

#include <atomic>
#include <bit>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <limits>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <unistd.h>

#include "engine/core/FileUri.h"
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

// A write waits this long for another process's lock, then is kept in
// memory and retried: the frame must not stall on it. Closing waits longer.
constexpr int kBusyMs = 20;
constexpr int kOpenBusyMs = 2000;
constexpr int kCloseBusyMs = 2000;

bool Writable(const std::filesystem::path& file) {
  const auto dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  return ::access(dir.c_str(), W_OK) == 0 && ::access(file.c_str(), W_OK) == 0;
}

std::string Timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// The log index's header, when both copies agree (a commit writes the
// second copy, then the first) and it is one of the version SQLite 3.7 and
// later write. Words 4, 8 and 9: frames in the log and the log's salts.
bool ReadIndexHeader(const volatile uint32_t* index, std::array<uint32_t, 12>& out) {
  constexpr uint32_t kIndexVersion = 3007000;
  for (size_t i = 0; i < out.size(); ++i) out[i] = index[i];
  std::atomic_thread_fence(std::memory_order_seq_cst);
  for (size_t i = 0; i < out.size(); ++i)
    if (index[out.size() + i] != out[i]) return false;
  const bool initialised = reinterpret_cast<const volatile uint8_t*>(index)[12] == 1;
  return out[0] == kIndexVersion && initialised;
}

// Where a log stood when a Save was asked for: its length in frames and
// which log it was (a log is begun again, with new salts, only after all of
// it reached the database file).
struct LogMark {
  uint32_t frames = 0;
  uint32_t salt[2] = {0, 0};
};

}  // namespace

struct PrefStore::Db {
  sqlite3* db = nullptr;
  sqlite3_stmt* getInt = nullptr;
  sqlite3_stmt* setInt = nullptr;
  sqlite3_stmt* getFloat = nullptr;
  sqlite3_stmt* setFloat = nullptr;
  // The log's index, shared by every connection to the file (SQLite's
  // "-shm", mapped by this connection while it is open). Its header, two
  // copies of 48 bytes, is rewritten by every commit of every connection
  // (a counter goes up); SQLite's own readers trust it to tell whether
  // anything changed since their last read. Null: no shared index (a store
  // in memory), every read asks the file.
  const volatile uint32_t* walIndex = nullptr;

  ~Db() { Close(); }
  void Close() {
    walIndex = nullptr;
    for (sqlite3_stmt** s : {&getInt, &setInt, &getFloat, &setFloat}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db) sqlite3_close(db);
    db = nullptr;
  }

  // Keeps the address of the log's index, which the connection maps once a
  // read has opened the log.
  void MapWalIndex() {
    std::string count, reason;
    if (!Query("SELECT count(*) FROM prefs", count, reason)) return;
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap)
      return;
    void volatile* region = nullptr;
    constexpr int kRegionBytes = 32768;  // SQLite's size of an index region
    if (file->pMethods->xShmMap(file, 0, kRegionBytes, 0, &region) != SQLITE_OK || !region) return;
    walIndex = static_cast<const volatile uint32_t*>(region);
    std::array<uint32_t, 12> header;
    if (!ReadWalHeader(header)) walIndex = nullptr;  // not the layout this was written for
  }

  bool ReadWalHeader(std::array<uint32_t, 12>& out) const { return ReadIndexHeader(walIndex, out); }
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

// Save's checkpoint, on a thread of its own: the checkpoint syncs the log
// and then the database file (about 2 ms here), which a frame must not wait
// for. Its own connection, so the store's connection stays the frame
// thread's alone; SQLite lets a checkpoint run beside readers and a writer.
//
// A checkpoint that returns OK may still have stopped short: it copies no
// frame past one a reader may still need, and a reader's mark can lag the
// log. So it is repeated until the log as it stood at the Save is in the
// file (or that log was begun again, which SQLite does only once all of it
// was copied and synced).
class PrefStore::Saver {
 public:
  // index: the store's mapped log index, or null (then one checkpoint is
  // taken as enough).
  Saver(std::filesystem::path file, const volatile uint32_t* index)
      : file_(std::move(file)), index_(index), thread_([this] { Run(); }) {}
  ~Saver() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();  // a checkpoint asked for still runs first
  }
  // Called on the store's thread, after its writes are committed.
  void Request() {
    LogMark mark;
    std::array<uint32_t, 12> header;
    const bool marked = index_ && ReadIndexHeader(index_, header);
    if (marked) mark = {header[4], {header[8], header[9]}};
    {
      std::lock_guard lock(mutex_);
      ++requested_;
      // Marks come from one connection in order: the latest covers the rest.
      if (marked) mark_ = mark;
    }
    wake_.notify_all();
  }
  // Waits for every checkpoint asked for so far; the first failure met
  // since the last call, or "".
  std::string Wait() {
    std::unique_lock lock(mutex_);
    const uint64_t target = requested_;
    finished_.wait(lock, [&] { return done_ >= target; });
    return std::exchange(error_, {});
  }
  std::string TakeError() {
    std::lock_guard lock(mutex_);
    return std::exchange(error_, {});
  }

 private:
  void Run() {
    // Connected before the first Save, which comes in a frame: opening and
    // reading the schema costs more than a checkpoint of a few pages. Not
    // waiting for a lock here; the first checkpoint tries again and reports.
    sqlite3* db = nullptr;
    Connect(db, 0);  // on failure db stays null
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || done_ < requested_; });
      if (done_ == requested_) break;
      // One checkpoint covers every Save asked for before it starts.
      const uint64_t target = requested_;
      const LogMark mark = mark_;
      lock.unlock();
      std::string failure = CheckpointPast(db, mark);
      lock.lock();
      done_ = target;
      if (error_.empty()) error_ = std::move(failure);
      finished_.notify_all();
    }
    lock.unlock();
    if (db) sqlite3_close(db);
  }
  // Opens the checkpoint's connection, waiting up to busyMs for a lock.
  std::string Connect(sqlite3*& db, int busyMs) {
    if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
      sqlite3_close(db);
      db = nullptr;
      return reason;
    }
    sqlite3_busy_timeout(db, busyMs);
    // A checkpoint on a connection that has not read the file yet does not
    // know the file is in WAL mode, and does nothing.
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK) {
      std::string reason = sqlite3_errmsg(db);
      sqlite3_close(db);
      db = nullptr;
      return reason;
    }
    sqlite3_busy_timeout(db, kOpenBusyMs);
    return {};
  }
  std::string Checkpoint(sqlite3*& db) {
    if (!db)
      if (std::string failure = Connect(db, kOpenBusyMs); !failure.empty()) return failure;
    const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) return sqlite3_errmsg(db);
    return {};
  }

  // Checkpoints until the frames up to mark are in the database file.
  std::string CheckpointPast(sqlite3*& db, const LogMark& mark) {
    // Busy (another checkpoint running) or a lagging reader's mark clears
    // once that reader moves on; a reader holding the log for a second is
    // reported rather than waited for.
    constexpr int kTries = 1000;
    for (int attempt = 0;; ++attempt) {
      if (std::string failure = Checkpoint(db); !failure.empty()) return failure;
      if (!index_ || mark.frames == 0 || Copied(mark)) return {};
      if (attempt + 1 == kTries)
        return "the log could not be copied into " + file_.string() + " (a reader held it back)";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  bool Copied(const LogMark& mark) const {
    std::array<uint32_t, 12> header;
    if (!ReadIndexHeader(index_, header)) return false;  // a commit is halfway: look again after the next try
    if (header[8] != mark.salt[0] || header[9] != mark.salt[1]) return true;  // begun again
    // The checkpoint's record follows the header's two copies: its first
    // word counts the frames copied and synced into the file.
    constexpr size_t kBackfilled = 24;
    return index_[kBackfilled] >= mark.frames;
  }

  const std::filesystem::path file_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  const volatile uint32_t* const index_;
  uint64_t requested_ = 0, done_ = 0;
  LogMark mark_;
  bool stop_ = false;
  std::string error_;
  std::thread thread_;  // last: starts once the rest is built
};

PrefStore::PrefStore() : PrefStore(Paths::DataDir() / kFileName) {}

PrefStore::PrefStore(std::filesystem::path file) : file_(std::move(file)), db_(std::make_unique<Db>()) {
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  std::string reason;
  OpenResult r = Open(file_, reason);
  if (r != OpenResult::Ok && std::filesystem::exists(file_, ec) && !Writable(file_)) {
    // A read-only folder: play from what was saved, and say that changes stay in this run.
    db_->Close();
    std::string copyReason;
    if (OpenCopyOf(file_, copyReason)) {
      Log::Warning("Preference store " + file_.string() + " is read-only: playing from its saved values; "
                   "changes will not be kept after this run");
      return;
    }
    reason += "; reading it: " + copyReason;
    db_->Close();
    r = OpenResult::Failed;
  }
  if (r == OpenResult::Unreadable && std::filesystem::exists(file_, ec)) {
    db_->Close();
    MoveAside(reason);
    r = std::filesystem::exists(file_, ec) ? OpenResult::Failed : Open(file_, reason);
  }
  if (r == OpenResult::Ok) {
    persistent_ = true;
    // Started here, not at the first Save: starting a thread would cost that frame more than the save.
    saver_ = std::make_unique<Saver>(file_, db_->walIndex);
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

PrefStore::~PrefStore() {
  if (saver_) {
    const std::string failure = saver_->Wait();
    if (!failure.empty()) Log::Error("Preference store save failed: " + failure);
    saver_.reset();  // before the store's connection closes, which is then the last one
  }
  if (waiting_.empty() || !db_->db) return;
  sqlite3_busy_timeout(db_->db, kCloseBusyMs);
  if (!Flush())
    Log::Error("Preference store " + file_.string() + " stayed locked: " + std::to_string(waiting_.size()) +
               " changed settings could not be stored");
}

bool PrefStore::OpenCopyOf(const std::filesystem::path& file, std::string& reason) {
  Db& d = *db_;
  if (sqlite3_open_v2(":memory:", &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr) !=
      SQLITE_OK) {
    reason = d.Error();
    return false;
  }
  sqlite3_busy_timeout(d.db, kOpenBusyMs);
  if (!d.Exec(kCreate, reason)) return false;
  // mode=ro reads the log too when nothing needs writing; immutable reads the file alone.
  bool attached = false;
  for (const char* query : {"mode=ro", "immutable=1"}) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(d.db, "ATTACH DATABASE ?1 AS disk", -1, &st, nullptr) != SQLITE_OK) {
      reason = d.Error();
      return false;
    }
    const std::string uri = FileUri(file, query);
    sqlite3_bind_text(st, 1, uri.c_str(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
      reason = d.Error();
      continue;
    }
    std::string appId;
    if (d.Query("PRAGMA disk.application_id", appId, reason) && appId == std::to_string(kApplicationId) &&
        d.Exec("INSERT INTO prefs SELECT key, type, value FROM disk.prefs", reason)) {
      attached = true;
    } else if (appId != std::to_string(kApplicationId) && reason.empty()) {
      reason = "not a preference store";
    }
    std::string ignored;
    d.Exec("DETACH DATABASE disk", ignored);
    if (attached) break;
  }
  if (!attached) return false;
  return Prepare(reason);
}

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
  sqlite3_busy_timeout(d.db, kOpenBusyMs);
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
  if (!Prepare(reason)) return failed();
  if (file != ":memory:") d.MapWalIndex();
  RememberAll();
  sqlite3_busy_timeout(d.db, kBusyMs);
  return OpenResult::Ok;
}

bool PrefStore::Prepare(std::string& reason) {
  Db& d = *db_;
  for (auto [slot, sql] : {std::pair{&d.getInt, kSelect}, std::pair{&d.setInt, kUpsert},
                           std::pair{&d.getFloat, kSelect}, std::pair{&d.setFloat, kUpsert}})
    if (sqlite3_prepare_v3(d.db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr) != SQLITE_OK) {
      reason = d.Error();
      return false;
    }
  sqlite3_bind_int(d.getInt, 2, kInt);
  sqlite3_bind_int(d.setInt, 2, kInt);
  sqlite3_bind_int(d.getFloat, 2, kFloat);
  sqlite3_bind_int(d.setFloat, 2, kFloat);
  return true;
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

bool PrefStore::Write(std::string_view key, int type, double value) {
  sqlite3_stmt* st = type == kInt ? db_->setInt : db_->setFloat;
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (type == kInt) sqlite3_bind_int(st, 3, static_cast<int32_t>(value));
  else if (std::isnan(value)) sqlite3_bind_null(st, 3);  // SQLite keeps NaN as NULL
  else sqlite3_bind_double(st, 3, value);                // every float is exact as a double
  const int rc = sqlite3_step(st);
  sqlite3_reset(st);
  return rc == SQLITE_DONE;
}

// Writes what waits, all in one transaction; false leaves it waiting.
bool PrefStore::Flush() {
  std::string reason;
  if (!db_->Exec("BEGIN IMMEDIATE", reason)) return false;
  for (auto& [key, w] : waiting_)
    if (!Write(key, w.type, w.value)) {
      db_->Exec("ROLLBACK", reason);
      return false;
    }
  if (!db_->Exec("COMMIT", reason)) {
    db_->Exec("ROLLBACK", reason);
    return false;
  }
  if (warnedLocked_) Log::Info("Preference store " + file_.string() + " is free again: waiting settings stored");
  waiting_.clear();
  warnedLocked_ = false;
  return true;
}

namespace {
// A write that waits for the store is what reads see until it is stored.
template <class T>
bool FromWaiting(const auto& waiting, std::string_view key, int type, T& out) {
  auto it = waiting.find(key);
  if (it == waiting.end()) return false;
  if (it->second.type == type) out = static_cast<T>(it->second.value);
  return true;  // written with the other type: reads as missing, as stored keys do
}
}  // namespace

// A row's value as a read of that type gives it.
PrefStore::Stored PrefStore::Decode(sqlite3_stmt* st, int col, int type) {
  Stored stored{false, 0};
  const int column = sqlite3_column_type(st, col);
  if (type == kInt && column == SQLITE_INTEGER) {
    const sqlite3_int64 v = sqlite3_column_int64(st, col);
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
      stored = {true, static_cast<double>(v), true};
  }
  if (type == kFloat && (column == SQLITE_FLOAT || column == SQLITE_INTEGER))
    stored = {true, sqlite3_column_double(st, col), column == SQLITE_FLOAT};
  if (type == kFloat && column == SQLITE_NULL)  // SQLite keeps NaN as NULL
    stored = {true, std::numeric_limits<double>::quiet_NaN(), true};
  return stored;
}

// Every row at once when the store opens, so that the first read of each
// key (an absent one included) is answered from memory too, until a commit
// the store cannot account for.
void PrefStore::RememberAll() const {
  std::array<uint32_t, 12> before, after;
  if (!db_->walIndex || !db_->ReadWalHeader(before)) return;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_->db, "SELECT key, type, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) return;
  std::map<std::string, Stored, std::less<>> rows[2];
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    // As the reads' "key = ?1 AND type = ?2" match: a text key, a whole-number type.
    if (sqlite3_column_type(st, 0) != SQLITE_TEXT || sqlite3_column_type(st, 1) != SQLITE_INTEGER) continue;
    const sqlite3_int64 type = sqlite3_column_int64(st, 1);
    if (type != kInt && type != kFloat) continue;
    const std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
    rows[type].emplace(key, Decode(st, 2, static_cast<int>(type)));
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE || !db_->ReadWalHeader(after) || after != before) return;
  remembered_[kInt] = std::move(rows[kInt]);
  remembered_[kFloat] = std::move(rows[kFloat]);
  stamp_ = before;
  stamped_ = true;
  complete_ = true;
}

PrefStore::Stored PrefStore::Read(std::string_view key, int type) const {
  std::array<uint32_t, 12> before;
  const bool steady = db_->walIndex && db_->ReadWalHeader(before);
  if (steady && stamped_ && before == stamp_) {
    if (auto it = remembered_[type].find(key); it != remembered_[type].end()) return it->second;
    if (complete_) return Stored{false, 0};  // no such row then
  }
  sqlite3_stmt* st = type == kInt ? db_->getInt : db_->getFloat;
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  Stored stored{false, 0};
  if (sqlite3_step(st) == SQLITE_ROW) stored = Decode(st, 0, type);
  sqlite3_reset(st);
  // Kept only when no commit came between the header read before and the
  // one after: the read then saw the file as that header describes it.
  std::array<uint32_t, 12> after;
  if (steady && db_->ReadWalHeader(after) && after == before) {
    if (!stamped_ || stamp_ != before) {
      for (auto& seen : remembered_) seen.clear();
      stamp_ = before;
      stamped_ = true;
      complete_ = false;
    }
    remembered_[type].insert_or_assign(std::string(key), stored);
  } else if (stamped_) {
    for (auto& seen : remembered_) seen.clear();
    stamped_ = false;
    complete_ = false;
  }
  return stored;
}

int32_t PrefStore::GetInt(std::string_view key, int32_t defaultValue) const {
  if (!db_->getInt) return defaultValue;
  int32_t waiting = defaultValue;
  if (FromWaiting(waiting_, key, kInt, waiting)) return waiting;
  const Stored s = Read(key, kInt);
  return s.found ? static_cast<int32_t>(s.value) : defaultValue;
}

float PrefStore::GetFloat(std::string_view key, float defaultValue) const {
  if (!db_->getFloat) return defaultValue;
  float waiting = defaultValue;
  if (FromWaiting(waiting_, key, kFloat, waiting)) return waiting;
  const Stored s = Read(key, kFloat);
  return s.found ? static_cast<float>(s.value) : defaultValue;
}

void PrefStore::Set(std::string_view key, int type, double value) {
  if (!db_->setInt) return;
  // Earlier waiting writes go first, so a key never goes back to an older value.
  // While locked, a try costs a short wait: at most one every half second.
  const auto now = std::chrono::steady_clock::now();
  if (!waiting_.empty() && now >= retryAfter_ && !Flush()) retryAfter_ = now + std::chrono::milliseconds(500);
  if (waiting_.empty()) {
    std::array<uint32_t, 12> before;
    const bool known = db_->walIndex && stamped_ && db_->ReadWalHeader(before) && before == stamp_;
    if (known) {
      // Nothing committed since the file was seen holding this value as this write would store it.
      auto it = remembered_[type].find(key);
      if (it != remembered_[type].end() && it->second.found && it->second.asWritten &&
          (std::bit_cast<uint64_t>(it->second.value) == std::bit_cast<uint64_t>(value) ||
           (std::isnan(it->second.value) && std::isnan(value))))
        return;
    }
    if (Write(key, type, value)) {
      // A commit counts one up in the header: one up, and it was this write
      // alone, so what was known before still holds, with this key's new value.
      constexpr size_t kChanges = 2;
      std::array<uint32_t, 12> after;
      if (known && db_->ReadWalHeader(after) && after[kChanges] == before[kChanges] + 1) {
        stamp_ = after;
        const double stored = std::isnan(value) ? std::numeric_limits<double>::quiet_NaN() : value;  // read back as NULL
        remembered_[type].insert_or_assign(std::string(key), Stored{true, stored, true});
        if (auto other = remembered_[1 - type].find(key); other != remembered_[1 - type].end())
          remembered_[1 - type].erase(other);
      }
      return;
    }
  }
  if (waiting_.empty()) retryAfter_ = now + std::chrono::milliseconds(500);
  waiting_.insert_or_assign(std::string(key), Waiting{type, value});
  if (!warnedLocked_) {
    warnedLocked_ = true;
    Log::Warning("Preference store " + file_.string() + " cannot be written now (" + db_->Error() + "): \"" +
                 std::string(key) + "\" and later changes are kept and stored when it can be");
  }
}

void PrefStore::SetInt(std::string_view key, int32_t value) { Set(key, kInt, value); }

void PrefStore::SetFloat(std::string_view key, float value) { Set(key, kFloat, value); }

void PrefStore::Save() {
  if (!db_->db || !persistent_) return;
  if (!waiting_.empty()) Flush();
  // A checkpoint syncs the log to disk first, so everything written so far
  // also survives a power cut.
  if (const std::string failure = saver_->TakeError(); !failure.empty())
    Log::Error("Preference store save failed: " + failure);
  saver_->Request();
}

void PrefStore::WaitForSave() {
  if (!saver_) return;
  if (const std::string failure = saver_->Wait(); !failure.empty())
    Log::Error("Preference store save failed: " + failure);
}

}  // namespace engine

// Defaults, exact round trips, reopening, and unreadable files.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <sqlite3.h>

#include "engine/core/FileUri.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/prefs/PrefStore.h"
#include "tests/support/TempDir.h"

using namespace engine;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// Checks the store from outside: what it returns, what a second opening finds, what SQLite itself
// reads from the file, and what a power cut would leave. The tests share a fresh folder, a log
// capture and one file path; most close a store by ending its block and then open the path again.
// Durability is tested through a wrapper around SQLite's file layer that copies files at each
// sync, and it has to be in place before the store opens. Unreadable files are made on purpose,
// then looked for under their new name.
struct PrefsFixture : ::testing::Test {
  TempDir dir;
  LogCapture log;
  fs::path file = dir.path() / "prefs.sqlite";
  void SetUp() override { Log::SetConsoleEnabled(false); }

  // A log moved along with its store shares the prefix, so names ending in -wal are skipped to
  // count each moved store once.
  std::vector<fs::path> Aside() const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().starts_with("prefs.sqlite.unreadable-") &&
          !e.path().filename().string().ends_with("-wal"))
        out.push_back(e.path());
    return out;
  }
};

const int32_t kInts[] = {std::numeric_limits<int32_t>::min(), -1, 0, 1, 100, std::numeric_limits<int32_t>::max()};
// The last literal is 2^24 + 1, which a float cannot hold: it is already rounded to 16777216 here,
// and that is the value expected back.
const float kFloats[] = {0.1f, -0.f, 0.f, 1.f / 3.f, std::numeric_limits<float>::denorm_min(),
                         std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 16777217.f};

void WriteAll(PrefStore& s) {
  for (size_t i = 0; i < std::size(kInts); ++i) s.SetInt("int" + std::to_string(i), kInts[i]);
  for (size_t i = 0; i < std::size(kFloats); ++i) s.SetFloat("float" + std::to_string(i), kFloats[i]);
  // Kept out of kFloats because ExpectAll compares those bit for bit, while here any NaN will do.
  s.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
}

void ExpectAll(const PrefStore& s) {
  // The default 12345 is in neither table, so a missing key cannot pass for a stored one.
  for (size_t i = 0; i < std::size(kInts); ++i) EXPECT_EQ(s.GetInt("int" + std::to_string(i), 12345), kInts[i]);
  for (size_t i = 0; i < std::size(kFloats); ++i)  // bit for bit, so -0 stays -0
    EXPECT_EQ(std::bit_cast<uint32_t>(s.GetFloat("float" + std::to_string(i), 12345.f)),
              std::bit_cast<uint32_t>(kFloats[i]))
        << kFloats[i];
  EXPECT_TRUE(std::isnan(s.GetFloat("nan", 1.f)));
}

TEST_F(PrefsFixture, MissingKeysReadTheirDefaults) {
  PrefStore s(file);
  EXPECT_EQ(s.GetInt("playerCoins", 100), 100);
  EXPECT_EQ(s.GetInt("currLevel", 1), 1);
  EXPECT_EQ(s.GetFloat("giftFillAmount", 0.25f), 0.25f);
  // A key holds one value; read through the other type it counts as missing.
  s.SetFloat("k", 2.5f);
  EXPECT_EQ(s.GetInt("k", 7), 7);
  // Replaces the float under the same key, so the float read below gives its default 1, neither
  // 2.5 nor 3.
  s.SetInt("k", 3);
  EXPECT_EQ(s.GetFloat("k", 1.f), 1.f);
  EXPECT_EQ(s.GetInt("k", 7), 3);
  EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(PrefsFixture, ValuesRoundTripExactlyAndSurviveReopening) {
  {
    PrefStore s(file);
    WriteAll(s);
    s.SetInt("overwritten", 1);
    s.SetInt("overwritten", 2);
    ExpectAll(s);
  }
  {
    PrefStore s(file);
    ExpectAll(s);
    EXPECT_EQ(s.GetInt("overwritten", 0), 2);
    s.SetInt("later", 9);
    s.Save();
  }
  PrefStore s(file);
  EXPECT_EQ(s.GetInt("later", 0), 9);
  EXPECT_TRUE(s.persistent());
  EXPECT_TRUE(Aside().empty());
  EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(PrefsFixture, DefaultPlaceIsTheDataFolder) {
  Paths::SetDataDir(dir.path());
  {
    PrefStore s;
    s.SetInt("x", 5);
  }
  EXPECT_TRUE(fs::exists(dir.path() / "prefs.sqlite"));
  // The fixture's path names the same folder and prefs.sqlite, so finding 5 here shows that the
  // default constructor chose that very file.
  EXPECT_EQ(PrefStore(file).GetInt("x", 0), 5);
}

// A key's value in the store at name, opened straight through SQLite.
std::optional<int64_t> ValueIn(const std::string& name, int flags, const std::string& key) {
  sqlite3* db = nullptr;
  std::optional<int64_t> out;
  if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      // A failed open, a missing table and a missing key all leave out empty, so callers cannot
      // tell them apart.
      if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

// The value in the database file alone, leaving its write-ahead log out.
std::optional<int64_t> InFileAlone(const fs::path& file, const std::string& key) {
  // With immutable=1 SQLite takes no locks and ignores the log, so this works while a store has
  // the file open and shows only what a checkpoint has already moved into it.
  return ValueIn(FileUri(file, "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, key);
}

// A power cut keeps of each file what its last sync put on the disk. This
// file system copies the database file and its log at every sync; what a
// cut leaves is the copies, which SQLite opens as it would after a reboot.
class SyncCopies {
 public:
  // Registers a copy of the default VFS as the new default, so connections opened afterwards
  // without naming a VFS go through Open. It must be created before the store under test and
  // outlive it, since open files point back to this object.
  SyncCopies() {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "sync-copies";
    // SQLite allocates this many bytes for each open file: our File first, the real VFS's own file
    // object right behind it, where inner() finds it.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = Open;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~SyncCopies() { sqlite3_vfs_unregister(&vfs_); }

  // The value of key in a store rebuilt from the synced copies of file.
  std::optional<int64_t> AfterCut(const fs::path& file, const fs::path& into, const std::string& key) {
    std::lock_guard lock(mutex_);
    fs::create_directories(into);
    const fs::path db = into / file.filename();
    // Each file is restored as of its own last sync, so the database and its log may come from
    // different moments, as after a real cut.
    for (const auto& [from, to] : {std::pair{file, db}, std::pair{Wal(file), Wal(db)}}) {
      auto it = synced_.find(from.string());
      if (it == synced_.end()) continue;  // never synced: nothing of it is on the disk
      std::ofstream(to, std::ios::binary) << it->second;
    }
    // The rebuilt store must open through the real VFS. Through this one, a sync while it is
    // opened or closed would call Copy, which waits for the mutex already held here.
    sqlite3_vfs_unregister(&vfs_);
    // Write access lets SQLite recover the log and replay it as on a first opening after a reboot.
    const std::optional<int64_t> out = ValueIn(db.string(), SQLITE_OPEN_READWRITE, key);
    sqlite3_vfs_register(&vfs_, 1);
    return out;
  }

 private:
  // base has to stay the first member, because SQLite hands back a sqlite3_file pointer that is
  // cast to File. The method table is kept per file, as it is adapted from the one the real file
  // received.
  struct File {
    sqlite3_file base;
    sqlite3_io_methods methods;
    SyncCopies* owner;
    std::string name;
    sqlite3_file* inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static fs::path Wal(const fs::path& p) { return fs::path(p.string() + "-wal"); }
  static sqlite3_file* Inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->inner(); }

  static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* out, int flags, int* outFlags) {
    auto* self = static_cast<SyncCopies*>(vfs->pAppData);
    // The memory belongs to SQLite, so the object is built in place and ended by an explicit
    // destructor call, never by delete.
    auto* f = new (out) File{};
    f->owner = self;
    f->name = name ? name : "";
    // The real VFS is passed itself, not vfs_, whose pAppData points to this object.
    const int rc = self->real_->xOpen(self->real_, name, f->inner(), flags, outFlags);
    if (rc != SQLITE_OK || !f->inner()->pMethods) {
      f->~File();
      // With pMethods null SQLite will not call xClose, which is why the File is destroyed right
      // here.
      out->pMethods = nullptr;
      return rc;
    }
    // Every call passes through to the real file; a sync also copies it.
    f->methods = *f->inner()->pMethods;
    f->methods.xClose = [](sqlite3_file* p) {
      auto* file = reinterpret_cast<File*>(p);
      const int r = file->inner()->pMethods->xClose(file->inner());
      file->~File();
      return r;
    };
    f->methods.xRead = [](sqlite3_file* p, void* b, int n, sqlite3_int64 o) { return Inner(p)->pMethods->xRead(Inner(p), b, n, o); };
    f->methods.xWrite = [](sqlite3_file* p, const void* b, int n, sqlite3_int64 o) { return Inner(p)->pMethods->xWrite(Inner(p), b, n, o); };
    f->methods.xTruncate = [](sqlite3_file* p, sqlite3_int64 n) { return Inner(p)->pMethods->xTruncate(Inner(p), n); };
    f->methods.xSync = [](sqlite3_file* p, int flags) {
      auto* file = reinterpret_cast<File*>(p);
      const int r = Inner(p)->pMethods->xSync(Inner(p), flags);
      // Copied only after the real sync succeeded; a failed one promises nothing about the disk,
      // so the earlier copy stands.
      if (r == SQLITE_OK) file->owner->Copy(*file);
      return r;
    };
    f->methods.xFileSize = [](sqlite3_file* p, sqlite3_int64* n) { return Inner(p)->pMethods->xFileSize(Inner(p), n); };
    f->methods.xLock = [](sqlite3_file* p, int l) { return Inner(p)->pMethods->xLock(Inner(p), l); };
    f->methods.xUnlock = [](sqlite3_file* p, int l) { return Inner(p)->pMethods->xUnlock(Inner(p), l); };
    f->methods.xCheckReservedLock = [](sqlite3_file* p, int* r) { return Inner(p)->pMethods->xCheckReservedLock(Inner(p), r); };
    f->methods.xFileControl = [](sqlite3_file* p, int op, void* a) { return Inner(p)->pMethods->xFileControl(Inner(p), op, a); };
    f->methods.xSectorSize = [](sqlite3_file* p) { return Inner(p)->pMethods->xSectorSize(Inner(p)); };
    f->methods.xDeviceCharacteristics = [](sqlite3_file* p) { return Inner(p)->pMethods->xDeviceCharacteristics(Inner(p)); };
    f->methods.xShmMap = [](sqlite3_file* p, int i, int sz, int ext, void volatile** r) { return Inner(p)->pMethods->xShmMap(Inner(p), i, sz, ext, r); };
    f->methods.xShmLock = [](sqlite3_file* p, int o, int n, int fl) { return Inner(p)->pMethods->xShmLock(Inner(p), o, n, fl); };
    f->methods.xShmBarrier = [](sqlite3_file* p) { Inner(p)->pMethods->xShmBarrier(Inner(p)); };
    f->methods.xShmUnmap = [](sqlite3_file* p, int d) { return Inner(p)->pMethods->xShmUnmap(Inner(p), d); };
    f->methods.xFetch = nullptr;  // no memory mapping: every read goes through xRead
    f->methods.xUnfetch = nullptr;
    // Version 2 includes the shared-memory methods that write-ahead logging needs and stops short
    // of xFetch and xUnfetch.
    f->methods.iVersion = 2;
    out->pMethods = &f->methods;
    return SQLITE_OK;
  }

  // Reads the whole file through the inner methods and replaces its previous copy. If the size or
  // the read fails, the previous copy stays. The mutex is taken only for the map, which AfterCut
  // may be reading on another thread.
  void Copy(File& f) {
    sqlite3_file* in = f.inner();
    sqlite3_int64 size = 0;
    if (in->pMethods->xFileSize(in, &size) != SQLITE_OK) return;
    std::string bytes(static_cast<size_t>(size), '\0');
    if (size > 0 && in->pMethods->xRead(in, bytes.data(), static_cast<int>(size), 0) != SQLITE_OK) return;
    std::lock_guard lock(mutex_);
    // The key is the name SQLite opened the file under, so AfterCut finds it only if the test's
    // path is spelled the same way.
    synced_[f.name] = std::move(bytes);
  }

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  std::mutex mutex_;
  std::map<std::string, std::string> synced_;
};

TEST_F(PrefsFixture, SaveKeepsEveryEarlierWriteThroughAPowerCutWhileWritesGoOn) {
  SyncCopies disk;
  {
    PrefStore s(file);
    s.SetInt("coins", 100);
    EXPECT_EQ(InFileAlone(file, "coins"), std::nullopt) << "a write alone waits in the log";
    s.Save();
    // Writes and reads go on while a save's sync may be running.
    for (int i = 0; i < 200; ++i) {
      s.SetInt("coins", 100 + i);
      EXPECT_EQ(s.GetInt("coins", 0), 100 + i);
      // Saves at i = 0, 50, 100 and 150, the last one right after 100 + 150 = 250 was written.
      if (i % 50 == 0) s.Save();
    }
    // Without this wait the copies could be taken before the last save's sync has finished.
    s.WaitForSave();
    const std::optional<int64_t> kept = disk.AfterCut(file, dir.path() / "cut", "coins");
    ASSERT_TRUE(kept.has_value());
    // A lower bound, because the writes after that Save, up to 299, may or may not have been
    // caught by its sync.
    EXPECT_GE(*kept, 250) << "the last Save came after the write of 250";
    // With the writes over, a Save brings all of them into the file itself.
    s.Save();
    s.WaitForSave();
    EXPECT_EQ(InFileAlone(file, "coins"), 299);
  }
  EXPECT_EQ(log.Lines().size(), 0u);
}

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes a real store with some keys, closed (so it is all in the main file).
void MakeStore(const fs::path& file) {
  PrefStore s(file);
  // Enough keys to fill more than one page, so that damage beyond the first page hits stored data.
  for (int i = 0; i < 400; ++i) s.SetInt("filler_key_number_" + std::to_string(i), i);
}

// A valid SQLite database with somebody else's table: it opens without an error, and only its
// contents show that it is no preference store.
void Foreign(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);", nullptr,
               nullptr, nullptr);
  sqlite3_close(db);
}

TEST_F(PrefsFixture, AnUnreadableFileIsMovedAsideWithAWarningAndDefaultsServed) {
  const struct {
    const char* name;
    void (*make)(const fs::path&);
  } cases[] = {
      {"text", [](const fs::path& f) { std::ofstream(f) << "these are not the preferences you are looking for"; }},
      {"foreign database", Foreign},
      {"damaged pages",
       [](const fs::path& f) {
         MakeStore(f);
         std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
         // Leaves the first 4096 bytes, with SQLite's file header, intact, so the file still looks
         // like a database; the junk covers bytes 4104 to 7103.
         io.seekp(4096 + 8);
         const std::string junk(3000, '\xA5');
         io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case in an empty folder, otherwise files moved aside by earlier cases would add
    // to the count of one below.
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    c.make(file);
    // Taken before the store opens the file, to compare with the copy found aside later.
    const std::string before = ReadBytes(file);
    log.Clear();
    {
      PrefStore s(file);
      EXPECT_TRUE(s.persistent());
      // In the damaged case this key held 3, so -1 shows that the new store starts empty and
      // salvages nothing.
      EXPECT_EQ(s.GetInt("filler_key_number_3", -1), -1);
      s.SetInt("fresh", 1);
    }
    ASSERT_EQ(log.CountAt(LogLevel::Warning), 1);
    EXPECT_NE(log.Lines()[0].text.find("is unreadable"), std::string::npos) << log.Lines()[0].text;
    const auto aside = Aside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(ReadBytes(aside[0]) == before);  // the old copy, untouched
    EXPECT_NE(log.Lines()[0].text.find(aside[0].string()), std::string::npos);
    // The new store works and is kept.
    log.Clear();
    EXPECT_EQ(PrefStore(file).GetInt("fresh", 0), 1);
    EXPECT_EQ(log.Lines().size(), 0u);
  }
}

TEST_F(PrefsFixture, WithNowhereToWriteTheRunGoesOnFromMemory) {
  // An ordinary file stands where the folder should be, so the path can be neither opened nor
  // created, whatever rights the user has.
  const fs::path blocker = dir.path() / "not-a-folder";
  std::ofstream(blocker) << "x";
  PrefStore s(blocker / "prefs.sqlite");
  EXPECT_FALSE(s.persistent());
  EXPECT_EQ(log.CountAt(LogLevel::Error), 1);
  EXPECT_EQ(s.GetInt("a", 4), 4);
  s.SetInt("a", 5);
  // The write is still readable through the same object, though nothing reaches the disk.
  EXPECT_EQ(s.GetInt("a", 4), 5);
  EXPECT_EQ(ReadBytes(blocker), "x");
}

}  // namespace

// The store while another process holds its file, and in a folder it may
// not write.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

using namespace engine;
using testing_support::TempDir;

namespace {

// Checks how the store behaves when its SQLite file refuses writes, first because a second
// connection holds the write lock, then because file and folder are read-only. Each test gets its
// own folder and log capture, and the file path is built from dir, so dir has to stay declared
// before it. The lock test follows values from waiting in memory to being stored by Save or by
// closing; the read-only test saves values, reopens them in a child process and learns the outcome
// from its return code.
struct StoreFaults : ::testing::Test {
  TempDir dir;
  LogCapture log;
  std::filesystem::path file = dir.path() / "prefs.sqlite";
  void SetUp() override { Log::SetConsoleEnabled(false); }
  bool Logged(const std::string& part) const {
    for (const auto& l : log.Lines())
      if (l.text.find(part) != std::string::npos) return true;
    return false;
  }
};

// Another connection holding the write lock, like a second process would.
struct Lock {
  sqlite3* db = nullptr;
  explicit Lock(const std::filesystem::path& file) {
    sqlite3_open(file.c_str(), &db);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for a first write, and the
    // store's writes would still go through.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  }
  void Release() {
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // Tells the destructor that the lock is already given back, so it is not closed twice.
    db = nullptr;
  }
  ~Lock() {
    if (db) Release();
  }
};

TEST_F(StoreFaults, WritesHeldBackByALockAreReadAndStoredOnceItIsFree) {
  {
    PrefStore store(file);
    store.SetInt("coins", 100);
    Lock lock(file);
    store.SetInt("coins", 250);
    store.SetFloat("gift", 0.5f);
    // One waiting write for coins and one for gift.
    EXPECT_EQ(store.waitingWrites(), 2u);
    EXPECT_EQ(store.GetInt("coins", 0), 250);
    EXPECT_FLOAT_EQ(store.GetFloat("gift", 0), 0.5f);
    EXPECT_EQ(store.GetFloat("coins", -1), -1) << "an int read as a float is missing";
    EXPECT_TRUE(Logged("cannot be written now"));
    lock.Release();
    store.Save();
    EXPECT_EQ(store.waitingWrites(), 0u);
    store.SetInt("level", 3);
    {
      Lock again(file);
      store.SetInt("level", 4);  // held back; the lock goes before the store closes
    }
  }
  PrefStore reopened(file);
  EXPECT_EQ(reopened.GetInt("coins", 0), 250);
  EXPECT_FLOAT_EQ(reopened.GetFloat("gift", 0), 0.5f);
  EXPECT_EQ(reopened.GetInt("level", 0), 4) << "written when the store closed";
}

TEST_F(StoreFaults, AStoreInAReadOnlyFolderPlaysFromItsSavedValues) {
  {
    PrefStore store(file);
    store.SetInt("currLevel", 3);
    store.SetFloat("giftFillAmount", 0.25f);
  }
  chmod(dir.path().c_str(), 0555);
  chmod(file.c_str(), 0444);
  const int rc = testing_support::RunInChild(
      [&] {
        LogCapture childLog;
        PrefStore store(file);
        if (store.GetInt("currLevel", 1) != 3 || store.GetFloat("giftFillAmount", 0) != 0.25f) return 1;
        if (store.persistent()) return 2;
        store.SetInt("currLevel", 4);
        if (store.GetInt("currLevel", 1) != 4) return 3;
        bool warned = false;
        for (const auto& l : childLog.Lines())
          warned = warned || l.text.find("read-only: playing from its saved values; changes will not be kept") !=
                                 std::string::npos;
        return warned ? 0 : 4;
      },
      true);
  // Restored before the result is checked, so that even after a failure the folder's files can be
  // deleted.
  chmod(dir.path().c_str(), 0755);
  chmod(file.c_str(), 0644);
  EXPECT_EQ(rc, 0) << "1: saved values not read, 2: claimed to keep changes, 3: no change in memory, 4: no warning";
  PrefStore after(file);
  // The child's 4 lived only in its memory.
  EXPECT_EQ(after.GetInt("currLevel", 1), 3);
}

}  // namespace

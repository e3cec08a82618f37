// Reads see every write that has returned, whoever made it: this store,
// another store or connection in the process, or another process.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

using namespace engine;
using testing_support::TempDir;

namespace {

struct Reads : ::testing::Test {
  TempDir dir;
  std::filesystem::path file = dir.path() / "prefs.sqlite";
  void SetUp() override { Log::SetConsoleEnabled(false); }
};

// A plain connection, as a tool editing the file would use.
struct Raw {
  sqlite3* db = nullptr;
  explicit Raw(const std::filesystem::path& file) {
    sqlite3_open(file.c_str(), &db);
    sqlite3_busy_timeout(db, 2000);
  }
  ~Raw() { sqlite3_close(db); }
  void Exec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
};

// Each reader asks several times before a change, so anything it kept from
// the first answer would be what it gives after the change.
TEST_F(Reads, EveryCommitIsSeenAtOnceWhoeverMadeIt) {
  PrefStore store(file);
  store.SetInt("Haptic", 1);
  auto reads = [&](int32_t expected, const char* after) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(store.GetInt("Haptic", -1), expected) << after;
  };
  reads(1, "its own write");

  Raw raw(file);
  raw.Exec("UPDATE prefs SET value = 0 WHERE key = 'Haptic'");
  reads(0, "another connection's write");

  raw.Exec("BEGIN IMMEDIATE");
  raw.Exec("UPDATE prefs SET value = 5 WHERE key = 'Haptic'");
  reads(0, "a write not committed yet");
  raw.Exec("COMMIT");
  reads(5, "its commit");

  EXPECT_EQ(testing_support::RunInChild([&] {
              PrefStore other(file);
              other.SetInt("Haptic", 7);
              return 0;
            }),
            0);
  reads(7, "another process's write");

  {
    PrefStore second(file);
    second.SetFloat("Haptic", 0.5f);
  }
  reads(-1, "a float written over it by another store");
  EXPECT_EQ(store.GetFloat("Haptic", 0), 0.5f);
  raw.Exec("UPDATE prefs SET value = NULL WHERE key = 'Haptic'");
  EXPECT_TRUE(std::isnan(store.GetFloat("Haptic", 0))) << "NaN is kept as NULL";
  raw.Exec("DELETE FROM prefs WHERE key = 'Haptic'");
  EXPECT_EQ(store.GetFloat("Haptic", 0.25f), 0.25f) << "a deleted key reads its default";
  reads(-1, "a deleted key");

  store.SetInt("Haptic", 1);
  reads(1, "its own write again");
}

}  // namespace

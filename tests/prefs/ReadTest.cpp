// Reads see every write that has returned, whoever made it: this store,
// another store or connection in the process, or another process.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <chrono>
#include <functional>
#include <thread>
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
  // The first column of the first row, as text ("" for none or NULL).
  std::string Text(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    std::string out;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
  }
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

// A write of what the file is known to hold already is not made; after any
// commit since the store last saw the file, it writes again. Each case: a
// first value (written by the store, or by a tool and read by the store),
// something between, then the store's write of a second value, which the
// file must hold after, as that write would store it. "Changed" is seen from
// another connection, whose data version moves on every commit it did not
// make (SQLite commits nothing for a row written again the same).
TEST_F(Reads, AWriteOfWhatTheFileIsKnownToHoldIsNotMadeAgain) {
  PrefStore store(file);
  Raw raw(file);
  const double nan = std::nan("");
  struct Case {
    const char* what;
    bool isFloat;
    double first;
    bool firstByTool;
    std::function<void(const std::string& key)> between;
    double second;
    bool changed;
    const char* stored;  // typeof(value) then
  };
  auto nothing = [](const std::string&) {};
  const Case cases[] = {
      {"nothing", false, 5, false, nothing, 5, false, "integer"},
      {"a value the store read", false, 5, true, nothing, 5, false, "integer"},
      {"its own write of another key", false, 5, false, [&](const std::string&) { store.SetInt("another", 1); }, 5,
       false, "integer"},
      {"NaN again", true, nan, false, nothing, nan, false, "null"},
      {"another value", false, 5, false, nothing, 6, true, "integer"},
      {"a zero of the other sign", true, 0.0, false, nothing, -0.0, true, "real"},
      {"another connection's write of another value", false, 5, false,
       [&](const std::string& k) { raw.Exec("UPDATE prefs SET value = 6 WHERE key = '" + k + "'"); }, 5, true, "integer"},
      {"another connection's write of the same value", false, 5, false,
       [&](const std::string& k) { raw.Exec("UPDATE prefs SET value = 5 WHERE key = '" + k + "'"); }, 5, false, "integer"},
      {"another process's write of another key", false, 5, false,
       [&](const std::string&) {
         EXPECT_EQ(testing_support::RunInChild([&] {
                     PrefStore other(file);
                     other.SetInt("another", 2);
                     return 0;
                   }),
                   0);
       },
       5, false, "integer"},
      {"a float a tool keeps as a whole number", true, 1, true, nothing, 1, true, "real"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string key = "key" + std::to_string(n++);
    if (c.firstByTool) {
      raw.Exec("INSERT INTO prefs (key, type, value) VALUES ('" + key + "', " + (c.isFloat ? "1, 1" : "0, 5") + ")");
      if (c.isFloat) EXPECT_EQ(store.GetFloat(key, 0), 1.f) << c.what;
      else EXPECT_EQ(store.GetInt(key, 0), 5) << c.what;
    } else if (c.isFloat) {
      store.SetFloat(key, static_cast<float>(c.first));
    } else {
      store.SetInt(key, static_cast<int32_t>(c.first));
    }
    c.between(key);
    const std::string version = raw.Text("PRAGMA data_version");
    if (c.isFloat) store.SetFloat(key, static_cast<float>(c.second));
    else store.SetInt(key, static_cast<int32_t>(c.second));
    EXPECT_EQ(raw.Text("PRAGMA data_version") != version, c.changed) << c.what;
    EXPECT_EQ(raw.Text("SELECT typeof(value) FROM prefs WHERE key = '" + key + "'"), c.stored) << c.what;
    // Read back by this store and by a fresh one: the second value, to the bit.
    PrefStore fresh(file);
    for (const PrefStore* s : {static_cast<const PrefStore*>(&store), static_cast<const PrefStore*>(&fresh)}) {
      if (c.isFloat) {
        const float got = s->GetFloat(key, 7);
        EXPECT_TRUE(std::isnan(c.second) ? std::isnan(got) : std::signbit(got) == std::signbit(c.second) && got == c.second)
            << c.what << ": " << got;
      } else {
        EXPECT_EQ(s->GetInt(key, 7), c.second) << c.what;
      }
    }
  }
}

// A store reads the whole file when it opens: each row (and each key the
// file lacks) reads as a read of the file would give it, and a commit after
// the opening is seen, a key it adds or removes included.
TEST_F(Reads, WhatTheStoreOpensOnReadsAsTheFileHoldsIt) {
  {
    PrefStore make(file);  // the file, with its tables
  }
  Raw raw(file);
  raw.Exec(
      "INSERT INTO prefs (key, type, value) VALUES ('int', 0, 5), ('float', 1, 0.25), ('whole', 1, 2), "
      "('nan', 1, NULL), ('big', 0, 3000000000), ('text', 0, 'abc'), ('other', 2, 1), (x'41', 0, 9)");
  PrefStore store(file);
  struct Case {
    const char* key;
    int32_t asInt;  // -1: the default
    float asFloat;  // -1: the default; 99: NaN
  };
  const Case cases[] = {{"int", 5, -1},     {"float", -1, 0.25f}, {"whole", -1, 2},  {"nan", -1, 99},
                        {"big", -1, -1},    {"text", -1, -1},     {"other", -1, -1}, {"A", -1, -1},
                        {"absent", -1, -1}};
  for (int pass = 0; pass < 2; ++pass)
    for (const Case& c : cases) {
      EXPECT_EQ(store.GetInt(c.key, -1), c.asInt) << c.key;
      const float f = store.GetFloat(c.key, -1);
      if (c.asFloat == 99) EXPECT_TRUE(std::isnan(f)) << c.key;
      else EXPECT_EQ(f, c.asFloat) << c.key;
    }
  raw.Exec("INSERT INTO prefs (key, type, value) VALUES ('absent', 0, 3)");
  EXPECT_EQ(store.GetInt("absent", -1), 3) << "a key added after the opening";
  raw.Exec("DELETE FROM prefs WHERE key = 'int'");
  EXPECT_EQ(store.GetInt("int", -1), -1) << "a key removed after the opening";
  store.SetInt("int", 6);
  raw.Exec("INSERT INTO prefs (key, type, value) VALUES ('later', 1, 0.5)");
  EXPECT_EQ(store.GetFloat("later", -1), 0.5f) << "a key added after its own write";
  EXPECT_EQ(store.GetInt("int", -1), 6);
}

// Another connection's commit that lands while the store waits to write:
// the store's knowledge of the file ends there, so its next read asks the file.
TEST_F(Reads, ACommitMadeWhileTheStoreWritesIsSeen) {
  PrefStore store(file);
  store.SetInt("a", 1);
  store.SetInt("b", 1);
  EXPECT_EQ(store.GetInt("b", 0), 1);
  Raw raw(file);
  raw.Exec("BEGIN IMMEDIATE");
  raw.Exec("UPDATE prefs SET value = 2 WHERE key = 'b'");
  std::thread commit([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the store's write waits up to 20 ms
    raw.Exec("COMMIT");
  });
  store.SetInt("a", 3);
  commit.join();
  EXPECT_EQ(store.GetInt("b", 0), 2);
  EXPECT_EQ(store.GetInt("a", 0), 3);
}

}  // namespace

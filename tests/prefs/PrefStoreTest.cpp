// Defaults, exact round trips, reopening, and unreadable files.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <limits>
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

struct PrefsFixture : ::testing::Test {
  TempDir dir;
  LogCapture log;
  fs::path file = dir.path() / "prefs.sqlite";
  void SetUp() override { Log::SetConsoleEnabled(false); }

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
const float kFloats[] = {0.1f, -0.f, 0.f, 1.f / 3.f, std::numeric_limits<float>::denorm_min(),
                         std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 16777217.f};

void WriteAll(PrefStore& s) {
  for (size_t i = 0; i < std::size(kInts); ++i) s.SetInt("int" + std::to_string(i), kInts[i]);
  for (size_t i = 0; i < std::size(kFloats); ++i) s.SetFloat("float" + std::to_string(i), kFloats[i]);
  s.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
}

void ExpectAll(const PrefStore& s) {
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
  EXPECT_EQ(PrefStore(file).GetInt("x", 0), 5);
}

// The value in the database file alone, leaving its write-ahead log out:
// what a power cut leaves when only that file had reached the disk.
std::optional<int64_t> InFileAlone(const fs::path& file, const std::string& key) {
  sqlite3* db = nullptr;
  std::optional<int64_t> out;
  if (sqlite3_open_v2(FileUri(file, "immutable=1").c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                      nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

TEST_F(PrefsFixture, SaveBringsEveryEarlierWriteIntoTheDatabaseFileWhileWritesGoOn) {
  PrefStore s(file);
  s.SetInt("coins", 100);
  EXPECT_EQ(InFileAlone(file, "coins"), std::nullopt) << "a write alone waits in the log";
  s.Save();
  // Writes and reads go on while a save's sync may be running.
  for (int i = 0; i < 200; ++i) {
    s.SetInt("coins", 100 + i);
    EXPECT_EQ(s.GetInt("coins", 0), 100 + i);
    if (i % 50 == 0) s.Save();
  }
  s.WaitForSave();
  const std::optional<int64_t> saved = InFileAlone(file, "coins");
  ASSERT_TRUE(saved.has_value());
  EXPECT_GE(*saved, 250) << "the last Save came after the write of 250";
  s.Save();
  s.WaitForSave();
  EXPECT_EQ(InFileAlone(file, "coins"), 299);
  EXPECT_EQ(log.Lines().size(), 0u);
}

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes a real store with some keys, closed (so it is all in the main file).
void MakeStore(const fs::path& file) {
  PrefStore s(file);
  for (int i = 0; i < 400; ++i) s.SetInt("filler_key_number_" + std::to_string(i), i);
}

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
         io.seekp(4096 + 8);
         const std::string junk(3000, '\xA5');
         io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    c.make(file);
    const std::string before = ReadBytes(file);
    log.Clear();
    {
      PrefStore s(file);
      EXPECT_TRUE(s.persistent());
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
  const fs::path blocker = dir.path() / "not-a-folder";
  std::ofstream(blocker) << "x";
  PrefStore s(blocker / "prefs.sqlite");
  EXPECT_FALSE(s.persistent());
  EXPECT_EQ(log.CountAt(LogLevel::Error), 1);
  EXPECT_EQ(s.GetInt("a", 4), 4);
  s.SetInt("a", 5);
  EXPECT_EQ(s.GetInt("a", 4), 5);
  EXPECT_EQ(ReadBytes(blocker), "x");
}

}  // namespace

#pragma once
// Fixture for the preference database: a fresh data folder and a log
// capture per test. Peek reads the file through a connection of its own, so
// it sees exactly what was committed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "tests/support/TempDir.h"

class PrefsDbTest : public ::testing::Test {
 protected:
  PrefsDbTest() {
    engine::Log::SetConsoleEnabled(false);
    engine::Paths::SetDataDir(dir_.path());
  }

  std::filesystem::path DbFile() const { return dir_.path() / "Quenby.db"; }
  // Each row's cells joined by '|', null as "NULL".
  std::vector<std::string> Peek(const std::string& sql) const;
  // The first cell of the first row, or "" when there is none.
  std::string PeekOne(const std::string& sql) const;
  // Lines of log text in order, for the lines that follow `text`.
  std::vector<std::string> LinesAfter(const std::string& text) const;

  testing_support::TempDir dir_;
  engine::LogCapture log_;
};

// Whole-file reads and the crash-safe write every kept file goes through.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>

#include "engine/core/FileIO.h"
#include "tests/support/TempDir.h"

using namespace engine;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// What is in the folder besides the target: a failed or finished write must
// leave no temporary behind.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(FileIO, WritesReplaceWholeAndReadBackByteForByte) {
  TempDir dir;
  const fs::path file = dir.path() / "a.save";
  std::string bytes("x\0y\n\xff", 5);
  ASSERT_TRUE(WriteFileAtomic(file, bytes));
  EXPECT_EQ(ReadWholeFile(file), bytes);
  // A shorter write leaves nothing of the longer one; larger than one read.
  const std::string big(200000, 'b');
  ASSERT_TRUE(WriteFileAtomic(file, big));
  EXPECT_EQ(ReadWholeFile(file), big);
  ASSERT_TRUE(WriteFileAtomic(file, ""));
  EXPECT_EQ(ReadWholeFile(file), "");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"a.save"});
}

TEST(FileIO, FailuresNameTheFileAndKeepTheOldOne) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(ReadWholeFile(dir.path() / "none", &error));
  EXPECT_NE(error.find("none: cannot open it"), std::string::npos) << error;
  EXPECT_FALSE(ReadWholeFile(dir.path(), &error));
  EXPECT_NE(error.find("cannot read it"), std::string::npos) << error;

  EXPECT_FALSE(WriteFileAtomic(dir.path() / "no-folder" / "f", "x", &error));
  EXPECT_NE(error.find("f: cannot write it"), std::string::npos) << error;

  // A folder where the file should be: the rename fails, the folder stays.
  fs::create_directory(dir.path() / "taken");
  EXPECT_FALSE(WriteFileAtomic(dir.path() / "taken", "x", &error));
  EXPECT_TRUE(fs::is_directory(dir.path() / "taken"));

  // A full disk (here a file size limit): the write fails part way and the
  // previous contents are what a reader still sees.
  const fs::path file = dir.path() / "kept";
  ASSERT_TRUE(WriteFileAtomic(file, "old"));
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool wrote = WriteFileAtomic(file, std::string(5000, 'n'), &error);
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(wrote);
  EXPECT_NE(error.find("kept: cannot write it"), std::string::npos) << error;
  EXPECT_EQ(ReadWholeFile(file), "old");

  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"kept", "taken"}));
}

}  // namespace

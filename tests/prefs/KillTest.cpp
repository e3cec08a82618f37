// A writer killed with SIGKILL at an arbitrary moment loses no write it had
// acknowledged, and leaves a store that opens cleanly.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "tests/support/TempDir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

bool ReadAck(int fd, int32_t& value) {
  char* p = reinterpret_cast<char*>(&value);
  size_t got = 0;
  while (got < sizeof value) {
    const ssize_t n = read(fd, p + got, sizeof value - got);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

std::string Key(int round, int32_t i) { return "r" + std::to_string(round) + "_" + std::to_string(i); }

// Writes keys until killed, reporting each one on `fd` once the write returned.
[[noreturn]] void Writer(const fs::path& file, int round, int fd) {
  PrefStore store(file);
  for (int32_t i = 0;; ++i) {
    if (i % 2)
      store.SetFloat(Key(round, i), static_cast<float>(i) * 0.5f);
    else
      store.SetInt(Key(round, i), i * 7 + round);
    if (write(fd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(1);
  }
}

TEST(PrefStoreDurability, EveryAcknowledgedWriteSurvivesSigkill) {
  Log::SetConsoleEnabled(false);
  testing_support::TempDir dir;
  const fs::path file = dir.path() / "prefs.sqlite";
  // Each round's writer opens the store the previous one was killed over.
  const size_t killAfter[] = {1, 57, 600};
  std::vector<std::vector<int32_t>> acked;
  for (int round = 0; round < static_cast<int>(std::size(killAfter)); ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      Writer(file, round, fds[1]);
    }
    close(fds[1]);
    std::vector<int32_t> got;
    int32_t v;
    while (got.size() < killAfter[round] && ReadAck(fds[0], v)) got.push_back(v);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;
    while (ReadAck(fds[0], v)) got.push_back(v);  // sent before it died: acknowledged too
    close(fds[0]);
    ASSERT_GE(got.size(), killAfter[round]);
    acked.push_back(std::move(got));
  }

  LogCapture log;
  PrefStore store(file);
  EXPECT_TRUE(store.persistent());
  for (int round = 0; round < static_cast<int>(acked.size()); ++round)
    for (int32_t i : acked[round]) {
      if (i % 2)
        ASSERT_EQ(store.GetFloat(Key(round, i), -1.f), static_cast<float>(i) * 0.5f) << Key(round, i);
      else
        ASSERT_EQ(store.GetInt(Key(round, i), -1), i * 7 + round) << Key(round, i);
    }
  EXPECT_EQ(log.Lines().size(), 0u);  // opened cleanly, nothing moved aside
  for (auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find("unreadable"), std::string::npos) << e.path();
}

}  // namespace

/*
 * Forks a test body and turns the way it ended into one int for the parent.
 */
#include "tests/support/ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace testing_support {

int StartChild(const std::function<int()>& body, bool asUnprivileged) {
  // Flush first, or buffered output is copied into the child and printed twice.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The group goes first: after setuid the process may no longer change it.
  if (asUnprivileged && getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
  int rc = 124;
  try {
    rc = body();
  } catch (...) {
    rc = 123;
  }
  std::fflush(nullptr);
  _exit(rc);  // no exit handlers: they belong to the parent
}

int WaitChild(int pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace testing_support

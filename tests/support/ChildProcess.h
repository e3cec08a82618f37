#pragma once
// Runs a piece of a test in a process of its own: for two writers at once,
// or for a user who may not write a folder (root may write anything, so a
// test run as root drops to "nobody" in the child).
#include <functional>

namespace testing_support {

// Starts `body` in a forked child; returns its process id.
int StartChild(const std::function<int()>& body, bool asUnprivileged = false);
// Waits for the child; its exit code (128 + signal when it was killed).
int WaitChild(int pid);
inline int RunInChild(const std::function<int()>& body, bool asUnprivileged = false) {
  return WaitChild(StartChild(body, asUnprivileged));
}

}  // namespace testing_support

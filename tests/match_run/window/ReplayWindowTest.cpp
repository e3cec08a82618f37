// A recording watched, or an autoplayed run, in a real window under Xvfb:
// the window's close button (the WM_DELETE_WINDOW message a window manager
// sends) ends the run at once and cleanly, though another input source than
// the window's drives the match.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

#include "tests/support/TempDir.h"

// Last: Xlib's macros (None, Bool...) would clash with the headers above.
#include <X11/Xlib.h>

namespace {

bool HaveDisplay() { return std::getenv("DISPLAY") != nullptr; }

// The first top-level window named `name`, or 0.
Window FindWindow(Display* d, const char* name) {
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return 0;
  for (unsigned i = 0; i < n && !found; ++i) {
    char* title = nullptr;
    if (XFetchName(d, children[i], &title) && title) {
      if (std::string(title) == name) found = children[i];
      XFree(title);
    }
  }
  if (children) XFree(children);
  return found;
}

// What a window manager sends when its close button is pressed.
void PressCloseButton(Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
}

// Runs the program with `args` in the window, presses the window's close
// button after a second of play, and returns what it printed (ending in
// "exit N") and how long it took to end after the press. A window that
// ignores its close button plays on until the timeout stops it.
std::string CloseAfterASecond(const std::string& args, double& tookSeconds) {
  FILE* p = popen(("timeout 60 '" + std::string(ZANDREL_BIN) + "' " + args + " 2>/dev/null; echo \"exit $?\"").c_str(),
                  "r");
  if (!p) return "";
  Display* d = XOpenDisplay(nullptr);
  Window w = 0;
  const auto start = std::chrono::steady_clock::now();
  while (d && !(w = FindWindow(d, "Zandrel")) && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::this_thread::sleep_for(std::chrono::seconds(1));  // a few frames watched
  const auto closedAt = std::chrono::steady_clock::now();
  if (w) PressCloseButton(d, w);
  std::string out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  tookSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - closedAt).count();
  if (d) XCloseDisplay(d);
  return w ? out : "no window";
}

TEST(ReplayWindow, TheCloseButtonEndsAReplayOrAnAutoplayRunCleanly) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  testing_support::TempDir dir;
  const std::string file = (dir.path() / "run.json").string();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // A whole level of play: about a minute to watch at its own pace.
  ASSERT_EQ(std::system(("'" + std::string(ZANDREL_BIN) + "' --headless --play-now --autoplay --levels 1 --seed 3 --record '" +
                         file + "' >/dev/null 2>&1")
                            .c_str()),
            0);

  // Both hand the input to another source than the window's.
  double took = 0;
  const std::string replay = CloseAfterASecond("--replay '" + file + "'", took);
  EXPECT_LT(took, 10.0) << replay;
  EXPECT_NE(replay.find("exit 0"), std::string::npos) << replay;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(replay, m, std::regex(R"(replay: stopped at frame (\d+) of (\d+), the window was closed)")))
      << replay;
  EXPECT_GT(std::stol(m[1]), 0);
  EXPECT_LT(std::stol(m[1]), std::stol(m[2]));
  EXPECT_EQ(replay.find("the final state differs"), std::string::npos) << replay;

  const std::string autoplay = CloseAfterASecond("--window 540x960 --play-now --autoplay --levels 1 --seed 3", took);
  EXPECT_LT(took, 10.0) << autoplay;
  EXPECT_NE(autoplay.find("exit 0"), std::string::npos) << autoplay;
  EXPECT_NE(autoplay.find("summary: levels won 0 lost 0"), std::string::npos) << autoplay;
}

}  // namespace

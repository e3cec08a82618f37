// The renderer against a direct SDL2 + GL program drawing the same things:
// frames per second at 540 x 960 without vsync, time from process start to
// the first presented frame, and peak resident memory, for the widgets demo
// and for the game's own scene. Each program runs as a child process
// (alternating, several rounds, medians kept) in the environment it is
// given (a sound device is opened as in play), so start-up and memory are
// the whole program's. Run under a virtual X server:
//   xvfb-run -s "-screen 0 2048x2048x24" build/release/bench/render/render_bench
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Sample {
  double firstFrameMs = 0, fps = 0, peakMiB = 0;
  long meshes = 0;  // drawn objects, as the engine reports them
};

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

std::filesystem::path Here() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

// Runs one program to the end; false when it failed or said nothing useful.
bool RunChild(const std::string& program, std::vector<std::string> args, Sample& out) {
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
  char spawnArg[64];
  const double spawnTime = Now();
  std::snprintf(spawnArg, sizeof spawnArg, "%.6f", spawnTime);
  args.insert(args.begin(), program);
  args.push_back("--spawn-time");
  args.push_back(spawnArg);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFd[1]);
  if (rc != 0) {
    close(pipeFd[0]);
    return false;
  }
  std::string text;
  char buf[512];
  ssize_t n;
  while ((n = read(pipeFd[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
  close(pipeFd[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  const size_t at = text.rfind("first_frame_ms=");
  if (at == std::string::npos) return false;
  long frames = 0;
  if (std::sscanf(text.c_str() + at, "first_frame_ms=%lf fps=%lf frames=%ld", &out.firstFrameMs, &out.fps, &frames) != 3)
    return false;
  if (const size_t m = text.find("meshes=", at); m != std::string::npos) out.meshes = std::atol(text.c_str() + m + 7);
  out.peakMiB = usage.ru_maxrss / 1024.0;  // kilobytes on Linux
  return true;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_RendererVsMinimalProgram(benchmark::State& state, const char* scene) {
  const std::string engine = (Here() / "render_demo").string();
  const std::string minimal = (Here() / "render_minimal").string();
  const std::string frames = std::to_string(state.range(0));
  struct Scratch {
    char path[32] = "/tmp/render-bench-XXXXXX";
    bool made = mkdtemp(path) != nullptr;
    ~Scratch() {
      if (made) std::filesystem::remove_all(path);
    }
  } scratch;
  if (!scratch.made) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const char* dataDir = scratch.path;
  // Like for like: both multisample the window's pixels 4 times, the game is
  // measured in play, and the bare program draws as many objects as the
  // engine reported drawing in the warm-up run.
  std::vector<std::string> engineArgs = {"--scene", scene,    "--window", "540x960", "--no-vsync", "--quiet", "--steady",
                                         "--msaa",  "4",      "--frames", frames,    "--data-dir", dataDir};
  if (std::string(scene) == "game") engineArgs.push_back("--play-now");
  std::vector<std::string> minimalArgs = {"--frames", frames, "--msaa", "4"};
  Sample warm;
  // Warm Mesa's shader cache and the file cache for both.
  if (!RunChild(engine, engineArgs, warm)) {
    state.SkipWithError("a child program failed (is there a display?)");
    return;
  }
  minimalArgs.insert(minimalArgs.end(), {"--objects", std::to_string(warm.meshes)});
  if (!RunChild(minimal, minimalArgs, warm)) {
    state.SkipWithError("the minimal program failed");
    return;
  }
  std::vector<double> eFps, eFirst, eMem, mFps, mFirst, mMem;
  for (auto _ : state) {
    Sample e, m;
    if (!RunChild(engine, engineArgs, e) || !RunChild(minimal, minimalArgs, m)) {
      state.SkipWithError("a child program failed");
      return;
    }
    eFps.push_back(e.fps), eFirst.push_back(e.firstFrameMs), eMem.push_back(e.peakMiB);
    mFps.push_back(m.fps), mFirst.push_back(m.firstFrameMs), mMem.push_back(m.peakMiB);
  }
  auto& c = state.counters;
  c["engine_fps"] = Median(eFps);
  c["minimal_fps"] = Median(mFps);
  c["fps_ratio"] = Median(eFps) / Median(mFps);  // goal: at least 0.7
  c["engine_first_ms"] = Median(eFirst);
  c["minimal_first_ms"] = Median(mFirst);
  c["first_frame_ratio"] = Median(eFirst) / Median(mFirst);  // goal: at most 1.5
  c["engine_peak_MiB"] = Median(eMem);
  c["minimal_peak_MiB"] = Median(mMem);
  c["peak_rss_ratio"] = Median(eMem) / Median(mMem);  // goal: at most 1.3
  c["objects"] = double(warm.meshes);
}
BENCHMARK_CAPTURE(BM_RendererVsMinimalProgram, widgets_demo, "widgets-demo")
    ->Arg(600)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RendererVsMinimalProgram, game, "game")->Arg(600)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

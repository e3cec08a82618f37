// One durable preference write (committed when the call returns), on the
// real disk: the data folder lives under the build folder, not in memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"

namespace {

namespace fs = std::filesystem;

fs::path BenchDir() {
  fs::path dir = fs::current_path() / ("prefs-bench-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Per-write latency, with the median and 99th percentile as counters (the
// benchmark's own figure is the mean).
template <class Write, class Settle = void (*)(engine::PrefStore&)>
void Measure(benchmark::State& state, Write write, Settle settle = [](engine::PrefStore&) {}) {
  engine::Log::SetConsoleEnabled(false);
  const fs::path dir = BenchDir();
  {
    engine::PrefStore store(dir / "prefs.sqlite");
    // A store of realistic size: the game's keys and item families.
    for (int i = 0; i < 200; ++i) store.SetInt("ballPrices_" + std::to_string(i), 100 * i);
    std::vector<double> us;
    us.reserve(1 << 16);
    int32_t n = 0;
    for (auto _ : state) {
      settle(store);
      const auto t0 = std::chrono::steady_clock::now();
      write(store, n++);
      const auto t1 = std::chrono::steady_clock::now();
      us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
  }
  fs::remove_all(dir);
}

void BM_PrefSetInt(benchmark::State& state) {
  Measure(state, [](engine::PrefStore& s, int32_t n) { s.SetInt("playerCoins", n); });
}
BENCHMARK(BM_PrefSetInt)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_PrefSetFloat(benchmark::State& state) {
  Measure(state, [](engine::PrefStore& s, int32_t n) { s.SetFloat("giftFillAmount", static_cast<float>(n) * 0.1f); });
}
BENCHMARK(BM_PrefSetFloat)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_PrefGetInt(benchmark::State& state) {
  Measure(state, [](engine::PrefStore& s, int32_t n) { benchmark::DoNotOptimize(s.GetInt("ballPrices_57", 0)); });
}
BENCHMARK(BM_PrefGetInt)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// A write followed by Save, as the review prompt does between levels: what
// the calling (frame) thread waits for. Untimed before each, the previous
// Save's disk sync is let finish, as one comes minutes apart in the game.
void BM_PrefSetIntAndSave(benchmark::State& state) {
  Measure(
      state,
      [](engine::PrefStore& s, int32_t n) {
        s.SetInt("IN_APP_REVIEW_ASKED", n);
        s.Save();
      },
      [](engine::PrefStore& s) { s.WaitForSave(); });
}
BENCHMARK(BM_PrefSetIntAndSave)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();

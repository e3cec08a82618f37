// Whole matches through the program itself: a seeded headless autoplay run
// ends with a winner and repeats exactly; its recording replays to the same
// final state; a replay that was tampered with, or a file that is no
// replay, is refused.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

struct Result {
  int exit = -1;
  std::string out;
};

Result Zandrel(const std::string& args, bool withErrors = false) {
  const std::string cmd = std::string("SDL_AUDIODRIVER=dummy '") + ZANDREL_BIN + "' " + args +
                          (withErrors ? " 2>&1" : " 2>/dev/null");
  Result r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int status = pclose(p);
  r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The match log and the hash: every line but the tools' own notes.
std::string MatchLines(const std::string& out) {
  std::istringstream in(out);
  std::string line, kept;
  while (std::getline(in, line))
    if (line.rfind("recorded ", 0) != 0 && line.rfind("replay: ", 0) != 0) kept += line + "\n";
  return kept;
}

std::string HashOf(const std::string& out) {
  std::smatch m;
  return std::regex_search(out, m, std::regex("state hash ([0-9a-f]{16})")) ? m[1].str() : "";
}

TEST(MatchRun, SeededAutoplayEndsWithAWinnerRepeatsAndReplays) {
  testing_support::TempDir dir;
  const std::string file = (dir.path() / "run.json").string();
  // Seed 5: its touches under seed 6 end elsewhere (seed 3's under seed 4
  // happen to end the level in the same state).
  const std::string args = "--headless --play-now --autoplay --levels 1 --seed 5";
  const Result recorded = Zandrel(args + " --record '" + file + "'");
  ASSERT_EQ(recorded.exit, 0) << recorded.out;
  EXPECT_TRUE(std::regex_search(recorded.out, std::regex(R"(win   (player|opponent)  \d+-\d+)"))) << recorded.out;
  EXPECT_TRUE(std::regex_search(recorded.out, std::regex(R"(levels \d+: player won 1, )"))) << recorded.out;
  EXPECT_TRUE(std::regex_search(recorded.out, std::regex(R"(goal  (player|opponent) \+\d+)"))) << recorded.out;
  ASSERT_FALSE(HashOf(recorded.out).empty());
  // The summary agrees with the lines above it, and no contact was wild.
  std::smatch sum;
  ASSERT_TRUE(std::regex_search(recorded.out, sum,
                                std::regex(R"(summary: levels won (\d+) lost (\d+), goals player (\d+) opponent (\d+), )"
                                           R"(longest level ([\d.]+) s, fastest contact ([\d.]+) units/s, warnings (\d+))")))
      << recorded.out;
  auto count = [&](const char* pattern) {
    const std::regex re(pattern);
    return static_cast<int>(std::distance(std::sregex_iterator(recorded.out.begin(), recorded.out.end(), re),
                                          std::sregex_iterator()));
  };
  EXPECT_EQ(std::stoi(sum[1]), 1);  // one level won, after any losses
  EXPECT_EQ(std::stoi(sum[3]), count(R"(goal  player \+)"));
  EXPECT_EQ(std::stoi(sum[4]), count(R"(goal  opponent \+)"));
  EXPECT_GT(std::stod(sum[5]), 0);
  EXPECT_GT(std::stod(sum[6]), 0);
  EXPECT_LT(std::stod(sum[6]), 60);

  const Result again = Zandrel(args);
  EXPECT_EQ(again.exit, 0);
  EXPECT_EQ(MatchLines(again.out), MatchLines(recorded.out));

  const Result replayed = Zandrel("--replay '" + file + "'");
  EXPECT_EQ(replayed.exit, 0) << replayed.out;
  EXPECT_EQ(MatchLines(replayed.out), MatchLines(recorded.out));
  EXPECT_NE(replayed.out.find("replay: the same final state as the recording"), std::string::npos);

  // Another seed under the same touches goes elsewhere, and the replay says so.
  nlohmann::json doc;
  std::ifstream(file) >> doc;
  doc["seed"] = doc["seed"].get<uint64_t>() + 1;
  std::ofstream(file, std::ios::trunc) << doc.dump();
  const Result tampered = Zandrel("--replay '" + file + "'");
  EXPECT_EQ(tampered.exit, 4) << tampered.out;
  EXPECT_NE(tampered.out.find("replay: the final state differs from the recording"), std::string::npos);
}

// Analytics are written off the frame in batches; when the program ends,
// whether the match is over or the run is cut short mid-level, every event
// it sent is in the file, in order, and a later run appends.
TEST(MatchRun, EveryAnalyticsEventOfARunIsInTheFileAfterItEnds) {
  testing_support::TempDir dir;
  const std::string data = " --data-dir '" + dir.path().string() + "'";
  ASSERT_EQ(Zandrel("--headless --play-now --autoplay --levels 2 --seed 5" + data).exit, 0);
  ASSERT_EQ(Zandrel("--headless --play-now --frames 3" + data).exit, 0);  // closed mid-level
  std::vector<nlohmann::json> lines;
  std::ifstream in(dir.path() / "analytics.jsonl");
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  // The short run starts at the last line counted from 1.
  size_t split = lines.size();
  while (split > 0 && lines[split - 1]["seq"] != 1) --split;
  ASSERT_GE(split, 5u);
  // The match: every line in order; its progression from the first level's start to the last one's end.
  std::string progression;
  for (size_t i = 0; i + 1 < split; ++i) {
    EXPECT_EQ(lines[i]["seq"], i + 1);
    if (i > 0) {
      EXPECT_GE(lines[i]["frame"].get<long>(), lines[i - 1]["frame"].get<long>());
    }
    if (lines[i]["event"] == "progression")
      progression += lines[i]["status"].get<std::string>() + lines[i]["name"].get<std::string>() + " ";
  }
  // A lost level starts again; the first line starts level 1.
  EXPECT_EQ(progression.rfind("start1 ", 0), 0u) << progression;
  EXPECT_NE(progression.find("complete1 start2 "), std::string::npos) << progression;
  ASSERT_GE(progression.size(), 10u);
  EXPECT_EQ(progression.substr(progression.size() - 10), "complete2 ") << progression;
  // The short run: its level start at its first frame, then its other events in order.
  EXPECT_EQ(lines[split - 1]["frame"], 1);
  EXPECT_EQ(lines[split - 1]["status"], "start");
  for (size_t i = split; i < lines.size(); ++i) EXPECT_EQ(lines[i]["seq"], i - split + 2);
}

TEST(MatchRun, FilesThatAreNoReplayAreRefusedWithTheReason) {
  testing_support::TempDir dir;
  struct Case {
    const char* name;
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"garbage", "{not json", "not valid JSON"},
      {"input-only", R"({"format": "zandrel-input", "version": 1, "events": []})", "not a replay (expected"},
      {"future", R"({"format": "zandrel-replay", "version": 9})", "replay version 9 is not readable"},
      {"no-frames",
       R"({"format": "zandrel-replay", "version": 1, "seed": 1,
           "options": {"scene": "game", "playNow": true, "autoplay": true, "levels": 1, "width": 540, "height": 960},
           "prefs": {"ints": {}, "floats": {}}, "frameTime": 0.02, "hash": "", "input": {}})",
       "\"frames\" is missing"},
      {"endless",
       R"({"format": "zandrel-replay", "version": 1, "seed": 1,
           "options": {"scene": "game", "playNow": true, "autoplay": true, "levels": 1, "width": 540, "height": 960},
           "prefs": {"ints": {}, "floats": {}}, "frames": 9223372036854775808, "frameTime": 0.02, "hash": "", "input": {}})",
       "\"frames\" must be a whole number from 0 to"},
      {"outside",
       R"({"format": "zandrel-replay", "version": 1, "seed": 1,
           "options": {"scene": "../../../../etc/passwd", "playNow": true, "autoplay": true, "levels": 1, "width": 540, "height": 960},
           "prefs": {"ints": {}, "floats": {}}, "frames": 1, "frameTime": 0.02, "hash": "", "input": {}})",
       "\"scene\" must be the name of a scene"},
      {"deep", nullptr, "nested more than 256 levels deep"},
  };
  for (const Case& c : cases) {
    const auto file = dir.path() / (std::string(c.name) + ".json");
    if (c.text) std::ofstream(file) << c.text;
    else std::ofstream(file) << std::string(100000, '[') << std::string(100000, ']');
    const Result r = Zandrel("--replay '" + file.string() + "'", true);
    EXPECT_EQ(r.exit, 2) << c.name << ": " << r.out;
    EXPECT_NE(r.out.find(file.string() + ": "), std::string::npos) << c.name << ": " << r.out;
    EXPECT_NE(r.out.find(c.reason), std::string::npos) << c.name << ": " << r.out;
  }
}

}  // namespace

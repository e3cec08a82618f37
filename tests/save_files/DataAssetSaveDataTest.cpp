// The data-asset saver in a small world: the first-run check, reading back
// across runs, list positions, and damaged files that are reported and kept.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/core/Paths.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/PrefStore.h"
#include "game/save/DataAssetSaveData.h"
#include "game/save/NrbfString.h"
#include "game/save/PlayerStats.h"
#include "tests/support/TestWorld.h"

using MyUtilities::DataAssetSaveData;
using Zandrel::PlayerStats;
namespace fs = std::filesystem;

namespace {

// The name shows up in the saver's log messages; it plays no part in the file name, which comes
// from the list position.
std::shared_ptr<PlayerStats> Stats(const std::string& name, int played) {
  auto s = std::make_shared<PlayerStats>();
  s->SetName(name);
  s->levelsPlayed = played;
  return s;
}

// Binary mode keeps the comparison exact. A file that cannot be opened reads as empty.
std::vector<uint8_t> ReadBytes(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteBytes(const fs::path& f, const std::vector<uint8_t>& b) {
  std::ofstream(f, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

// One run of the game: a world whose saver is enabled at creation and
// disabled when the run ends. The data folder and the prefs outlive runs.
struct GameRun {
  testing_support::TestWorld& tw;
  DataAssetSaveData* saver = nullptr;
  // The object is inactive while the saver is added, so the name and the list are in place before
  // activation starts the saver's work. Added to an active object, it would be enabled with
  // neither set.
  GameRun(testing_support::TestWorld& w, std::vector<std::shared_ptr<engine::DataAsset>> assets) : tw(w) {
    auto& o = tw->CreateObject("Saver");
    o.SetActive(false);
    saver = &o.AddComponent<DataAssetSaveData>();
    saver->persisterName = "stats";
    saver->objectsToPersist = std::move(assets);
    o.SetActive(true);
  }
  // Deactivating the object is what makes the saver write its files.
  void End() { saver->gameObject().SetActive(false); }
};

struct SaverFixture : ::testing::Test {
  testing_support::TestWorld tw;
  engine::PrefStore* prefs = nullptr;
  // The world owns the store and prefs only points to it. It is added before any GameRun, because
  // the saver keeps its newGame flag there.
  void SetUp() override { prefs = &tw->AddService(std::make_unique<engine::PrefStore>()); }
  // Must match the persisterName set in GameRun: position 0 is stats_0.save.
  fs::path File(int i) const { return tw.dataDir() / ("stats_" + std::to_string(i) + ".save"); }
};

TEST_F(SaverFixture, FirstRunClearsAndSecondRunReadsBack) {
  auto a = Stats("Career", 3), b = Stats("Season", 1);
  WriteBytes(File(0), MyUtilities::WriteNrbfString(R"({"levelsPlayed":99})"));  // left by an earlier install
  GameRun first(tw, {a, b});
  EXPECT_FALSE(fs::exists(File(0)));
  EXPECT_TRUE(tw.log().Contains("Season File not found and not deleted"));
  EXPECT_FALSE(tw.log().Contains("Career File not found and not deleted"));
  // The default of 1 tells a stored 0 from a flag that was never written.
  EXPECT_EQ(prefs->GetInt("newGame", 1), 0);
  EXPECT_EQ(a->levelsPlayed, 3);  // nothing is loaded on the first run
  // Takes levelsPlayed from 3 to 4 and bestStreak to 1, the values the second run has to read
  // back.
  a->RecordLevel(true);
  first.End();
  EXPECT_EQ(ReadBytes(File(0)), MyUtilities::WriteNrbfString(a->ToJson()));

  // Second run: fresh assets read what the first wrote; a missing file is a warning.
  fs::remove(File(1));
  // Cleared so that the warning count below covers the second run only.
  tw.log().Clear();
  auto a2 = Stats("Career", 0), b2 = Stats("Season", 7);
  GameRun second(tw, {a2, b2});
  EXPECT_EQ(a2->levelsPlayed, 4);
  EXPECT_EQ(a2->bestStreak, 1);
  EXPECT_EQ(b2->levelsPlayed, 7);
  EXPECT_TRUE(tw.log().Contains("Season File not found"));
  EXPECT_EQ(tw.log().CountAt(engine::LogLevel::Warning), 1);
}

TEST_F(SaverFixture, AnEmptyListTouchesNoFileAndLogsNothing) {
  WriteBytes(File(0), MyUtilities::WriteNrbfString("{}"));
  // The first pass is a first run and leaves newGame at 0, so the second pass takes the loading
  // path. Neither may touch the file at position 0, as no asset holds that position.
  for (int run = 0; run < 2; ++run) {
    GameRun r(tw, {});
    r.End();
  }
  EXPECT_EQ(tw.log().CountAt(engine::LogLevel::Warning), 0);
  EXPECT_EQ(ReadBytes(File(0)), MyUtilities::WriteNrbfString("{}"));
  EXPECT_FALSE(fs::exists(File(1)));
  EXPECT_EQ(prefs->GetInt("newGame", 1), 0);
}

TEST_F(SaverFixture, PositionsNameTheFilesAndPartialTextsChangeOnlyTheirFields) {
  // Marks this as a later run, so the files below are loaded instead of deleted.
  prefs->SetInt("newGame", 0);
  WriteBytes(File(0), MyUtilities::WriteNrbfString(R"({"levelsPlayed":5,"levelsWon":4})"));
  WriteBytes(File(1), MyUtilities::WriteNrbfString(R"({"bestStreak":9})"));
  // The asset that moved to position 1 reads position 1's file.
  auto moved = Stats("Career", 0), other = Stats("Season", 0);
  // The file at position 1 has no levelsWon, so this 2 must survive the load.
  moved->levelsWon = 2;
  GameRun run(tw, {other, moved});
  EXPECT_EQ(other->levelsPlayed, 5);
  EXPECT_EQ(other->levelsWon, 4);
  EXPECT_EQ(moved->bestStreak, 9);
  EXPECT_EQ(moved->levelsWon, 2);
}

TEST_F(SaverFixture, DamagedFilesAreReportedKeptAndNeverCrashTheRun) {
  prefs->SetInt("newGame", 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  auto nrbf = [](const std::string& s) { return MyUtilities::WriteNrbfString(s); };
  std::vector<uint8_t> cut = nrbf(R"({"levelsPlayed":5})");
  // Drops the end record and the last three bytes of text, so the length prefix now points past
  // the end of the file.
  cut.resize(cut.size() - 4);
  // The first two cases fail in the outer stream; the others are well-formed streams whose text is
  // refused. In the wrong-type case a good levelsWon of 1 comes before the bad field, and the
  // asset must still keep its 2, so a refused text is not applied in part.
  const Case cases[] = {
      {"a plain JSON file", {'{', '}'}, "serialization header"},
      {"cut short", cut, "runs past the end"},
      {"not JSON", nrbf("levelsPlayed=5"), "not the JSON form of the asset"},
      {"a JSON list", nrbf("[1,2]"), "not the JSON form of the asset"},
      {"a field of the wrong type", nrbf(R"({"levelsWon":1,"levelsPlayed":"many"})"), "not the JSON form"},
      {"a number out of range", nrbf(R"({"levelsPlayed":1e400})"), "not the JSON form"},
      {"nested far too deep", nrbf(std::string(100000, '[') + std::string(100000, ']')), "nested too deep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tw.log().Clear();
    WriteBytes(File(0), c.bytes);
    // Written anew for each case, because ending the previous run saved over both files.
    WriteBytes(File(1), nrbf(R"({"levelsPlayed":8})"));
    auto damaged = Stats("Career", 3), after = Stats("Season", 0);
    damaged->levelsWon = 2;
    GameRun run(tw, {damaged, after});
    EXPECT_EQ(damaged->levelsPlayed, 3);
    EXPECT_EQ(damaged->levelsWon, 2);
    EXPECT_EQ(after->levelsPlayed, 8);  // the positions after it still load
    ASSERT_EQ(tw.log().CountAt(engine::LogLevel::Warning), 1);
    const std::string& line = tw.log().Lines().back().text;
    EXPECT_NE(line.find(File(0).string()), std::string::npos) << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    EXPECT_EQ(ReadBytes(File(0)), c.bytes);  // untouched until the next save
    fs::path kept = File(0);
    kept += ".bad";
    // The copy, stats_0.save.bad, must hold this case's bytes even when an earlier case left its
    // own copy there.
    EXPECT_EQ(ReadBytes(kept), c.bytes);
    run.End();
    // The save replaces the damaged file with the asset's unchanged values, so from here on only
    // the .bad copy holds the damaged bytes.
    EXPECT_EQ(ReadBytes(File(0)), nrbf(damaged->ToJson()));
  }
}

}  // namespace

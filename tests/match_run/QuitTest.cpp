// The settings panel's Quit ends the program's loop mid-level; the events
// the run queued are in the analytics file once the program is gone.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Paths.h"
#include "engine/core/World.h"
#include "engine/platform/App.h"
#include "engine/services/Analytics.h"
#include "game/Bootstrap.h"
#include "game/ui/UIManager.h"
#include "tests/support/TempDir.h"

namespace {

TEST(Quit, TheRunEndsWithEveryAnalyticsEventInTheFile) {
  testing_support::TempDir dir;
  engine::Paths::SetDataDir(dir.path());
  long sent = 0;
  {
    engine::App app({.headless = true});
    Zandrel::Bootstrap(app.world(), {.headless = true, .seed = 3, .ads = ""});
    app.world().LoadSceneNow("game");
    Zandrel::UIManager::Instance()->PlayNow();
    EXPECT_EQ(app.Run(5), 5);
    Zandrel::UIManager::Instance()->Quit();
    EXPECT_EQ(app.Run(0), 0);  // closed: no further frame
    sent = app.world().GetService<engine::Analytics>()->eventCount();
  }
  ASSERT_GT(sent, 0);
  std::ifstream in(dir.path() / "analytics.jsonl");
  long seq = 0;
  for (std::string line; std::getline(in, line);) EXPECT_EQ(nlohmann::json::parse(line)["seq"], ++seq) << line;
  EXPECT_EQ(seq, sent);
}

}  // namespace

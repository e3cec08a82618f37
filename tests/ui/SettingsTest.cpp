// The settings panel of the real game scene, driven as a player does:
// Escape and the gear open it and pause the match, Escape closes it again,
// and each toggle's tap stores its key and swaps its two faces.
#include <gtest/gtest.h>

#include "engine/input/InputEvents.h"
#include "engine/audio/AudioSource.h"
#include "engine/widgets/RectTransform.h"
#include "game/audio/SoundManager.h"
#include "tests/ui/RewardScene.h"

using namespace engine;
using namespace Zandrel;
using ui_testing::RewardScene;

namespace {

vec2 CenterOf(SceneObject& o) { return o.GetComponent<RectTransform>()->ScreenRect().center(); }

// Events due now arrive on the next frame; one more lets the frame's taps land.
void Key(RewardScene& s, int key) {
  s.script().Key(s.now(), key);
  s.Step(2);
}
void Tap(RewardScene& s, SceneObject& o) {
  s.script().Tap(s.now(), CenterOf(o));
  s.Step(2);
}

}  // namespace

TEST(Settings, EscapeOpensAndPausesThenClosesBackToTheStateBefore) {
  for (GameState before : {GameState::Started, GameState::Playing, GameState::LevelCompleted}) {
    RewardScene s;
    s.gm().SetState(before);
    auto& panel = *s.ui().soundsSettingsPanel;
    ASSERT_FALSE(panel.activeSelf());
    Key(s, Keys::Escape);
    EXPECT_TRUE(panel.activeInHierarchy()) << int(before);
    EXPECT_EQ(s.gm().currGameState, GameState::Paused) << int(before);
    Key(s, Keys::Escape);
    EXPECT_FALSE(panel.activeSelf()) << int(before);
    EXPECT_EQ(s.gm().currGameState, before) << int(before);
    EXPECT_FALSE(s.world().GetService<Input>()->QuitRequested());
  }
}

TEST(Settings, TheGearOpensThePanelAndEachToggleTapFlipsItsKeyAndFace) {
  RewardScene s;
  s.gm().SetState(GameState::Playing);
  Tap(s, *s.world().FindByName("SettingsButton"));
  ASSERT_TRUE(s.ui().soundsSettingsPanel->activeInHierarchy());
  EXPECT_EQ(s.gm().currGameState, GameState::Paused);

  struct Toggle {
    const char* key;
    Ref<SceneObject> on, off;
  };
  const Toggle toggles[] = {{"Sound", s.ui().soundOnButton, s.ui().soundOffButton},
                            {"Music", s.ui().musicOnButton, s.ui().musicOffButton},
                            {"Haptic", s.ui().vibOnButton, s.ui().vibOffButton}};
  for (const Toggle& t : toggles) {
    ASSERT_TRUE(t.on->activeInHierarchy()) << t.key;
    ASSERT_FALSE(t.off->activeInHierarchy()) << t.key;
    Tap(s, *t.on);
    EXPECT_EQ(s.prefs().GetInt(t.key, -1), 0) << t.key;
    EXPECT_FALSE(t.on->activeInHierarchy()) << t.key;
    EXPECT_TRUE(t.off->activeInHierarchy()) << t.key;
    Tap(s, *t.off);
    EXPECT_EQ(s.prefs().GetInt(t.key, -1), 1) << t.key;
    EXPECT_TRUE(t.on->activeInHierarchy()) << t.key;
    EXPECT_FALSE(t.off->activeInHierarchy()) << t.key;
  }
  // The sound toggle really mutes the effects.
  auto* sm = SoundManager::Instance();
  ASSERT_TRUE(sm && sm->goalSound);
  EXPECT_FALSE(sm->goalSound->mute());
  Tap(s, *s.ui().soundOnButton);
  EXPECT_TRUE(sm->goalSound->mute());

  EXPECT_FALSE(s.world().GetService<Input>()->QuitRequested());
  Tap(s, *s.world().FindByName("QuitButton"));
  EXPECT_TRUE(s.world().GetService<Input>()->QuitRequested());
}

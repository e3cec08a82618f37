// The game's music: it starts by itself with the scene, a muted source goes
// on playing silently, and the run-time music player is set up once.
#include <gtest/gtest.h>

#include "game/Bootstrap.h"
#include "engine/audio/AudioSource.h"
#include "game/audio/BGMConfig.h"
#include "game/ui/EssentialMethods.h"
#include "game/audio/SoundManager.h"
#include "tests/player/GameSceneFixture.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using namespace Zandrel;

namespace {

TEST(Music, StartsLoopingWithTheSceneAndKeepsItsPlaceWhileMuted) {
  player_testing::GameScene g;
  AudioSource& music = *SoundManager::Instance()->bgMusic;
  ASSERT_TRUE(music.isPlaying()) << "nothing starts the music but the scene";
  EXPECT_TRUE(music.loop());
  EXPECT_EQ(music.clip()->name(), "music");
  const double before = music.time();
  SoundManager::Instance()->StopBGM();
  EXPECT_TRUE(music.mute());
  g.StepRealSeconds(2);
  EXPECT_TRUE(music.isPlaying()) << "muting stopped the music";
  SoundManager::Instance()->PlayerBGM();
  EXPECT_FALSE(music.mute());
  // Where it would have been, not back at the start (the loop is 8 s long).
  EXPECT_NEAR(music.time(), before + 2, 0.05);
}

TEST(Music, EffectsOffStillPlaySilently) {
  player_testing::GameScene g;
  SoundManager& sm = *SoundManager::Instance();
  sm.SoundOff();
  sm.ballSound->Play();
  EXPECT_TRUE(sm.ballSound->isPlaying());
  EXPECT_TRUE(sm.ballSound->mute());
  EXPECT_FALSE(sm.bgMusic->mute()) << "the effects switch muted the music";
  sm.SoundOn();
  EXPECT_FALSE(sm.ballSound->mute());
}

// One test: the player's set-up flag lasts the whole run, as in the game.
TEST(MusicPlayer, AddedAtRunTimeItSurvivesSceneLoadsAndIsSetUpOnce) {
  ASSERT_FALSE(MyUtilities::BGMConfig::isConfigured()) << "another test set the music player up first";
  testing_support::TestWorld tw;
  Zandrel::Bootstrap(tw.world());
  SceneObject& other = tw->CreateObject("SceneThing");
  const Ref<SceneObject> otherRef(&other);

  MyUtilities::BGMConfig* first = MyUtilities::EssentialMethods::AddBGM(tw.world(), AudioClipLibrary::Get("music"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject().name(), "BGM");
  AudioSource* source = MyUtilities::BGMConfig::audioSource();
  ASSERT_EQ(source, first->GetComponent<AudioSource>());
  EXPECT_TRUE(source->isPlaying());
  EXPECT_TRUE(source->loop());
  EXPECT_EQ(source->priority(), 256);
  EXPECT_FALSE(source->playOnAwake());
  EXPECT_EQ(source->clip()->name(), "music");
  EXPECT_TRUE(MyUtilities::BGMConfig::isConfigured());

  tw->UnloadScene();
  EXPECT_FALSE(otherRef) << "the scene was not unloaded";
  ASSERT_EQ(MyUtilities::BGMConfig::instance(), first);
  EXPECT_TRUE(source->isPlaying());

  // A second one gives way: it destroys itself, the first tune plays on.
  MyUtilities::BGMConfig* second = MyUtilities::EssentialMethods::AddBGM(tw.world(), AudioClipLibrary::Get("goal"));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_TRUE(second->gameObject().destroyed());
  tw.Step();
  EXPECT_EQ(MyUtilities::BGMConfig::instance(), first);
  EXPECT_EQ(source->clip()->name(), "music");
  EXPECT_TRUE(source->isPlaying());
  int players = 0;
  for (SceneObject* o : tw->RootObjects()) players += o->name() == "BGM";
  EXPECT_EQ(players, 1);
  // Configuring again, on the live one, changes nothing either.
  first->Configuration(AudioClipLibrary::Get("goal"));
  EXPECT_EQ(source->clip()->name(), "music");
}

}  // namespace

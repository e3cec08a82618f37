// Clips made in code: pitch, length, envelope and level.
#include <cmath>

#include "engine/audio/AudioClipLibrary.h"
#include "tests/audio/AudioFixture.h"

using namespace engine;

namespace {

// Counts rises through zero in [from, to). A wave has one per cycle, so half a second of 440 Hz
// gives about 220. Zero counts as non-negative, so a rise that lands exactly on it is counted
// once, and silence gives none.
int RisingZeroCrossings(const std::vector<float>& s, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to; ++i)
    if (s[i - 1] < 0 && s[i] >= 0) ++n;
  return n;
}

// The range must not be empty, since its length is the divisor. Squares are summed in double so
// that thousands of small terms keep their precision.
float Rms(const std::vector<float>& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return static_cast<float>(std::sqrt(sum / double(to - from)));
}

TEST(Synth, TonesHaveTheirPitchAndSweepsMoveIt) {
  const struct {
    Waveform wave;
    float f0, f1;
    // The sweep from 200 to 600 Hz passes 400 at the middle, so its halves average 300 and 500 Hz:
    // 150 and 250 cycles.
    int firstHalf, secondHalf;  // cycles in each half second
  } cases[] = {{Waveform::Sine, 440, 0, 220, 220},
               {Waveform::Square, 300, 0, 150, 150},
               {Waveform::Triangle, 1000, 0, 500, 500},
               {Waveform::Sine, 200, 600, 150, 250}};
  for (auto c : cases) {
    auto clip = Synth().Add(0, 1, Tone{c.wave, c.f0, c.f1, 0.5f, {0, 0, 1, 0}}).Build("t");
    ASSERT_EQ(clip->sampleCount(), 44100);
    // One cycle of slack covers a rise at the window's edge, such as sample 0, which has no
    // earlier sample to compare with.
    EXPECT_NEAR(RisingZeroCrossings(clip->samples(), 0, 22050), c.firstHalf, 1) << c.f0;
    EXPECT_NEAR(RisingZeroCrossings(clip->samples(), 22050, 44100), c.secondHalf, 1) << c.f0;
  }
}

TEST(Synth, EnvelopeShapesTheLevel) {
  const Envelope e{0.1f, 0.1f, 0.5f, 0.2f};
  const struct {
    // For a note of length 1, 0.15 is halfway down the decay from 1 to 0.5, and 0.9 is halfway
    // through the release that starts at 0.8.
    float t, level;
  } cases[] = {{0, 0}, {0.05f, 0.5f}, {0.1f, 1}, {0.15f, 0.75f}, {0.5f, 0.5f}, {0.9f, 0.25f}, {1.0f, 0}, {-1, 0}};
  for (auto c : cases) EXPECT_NEAR(e.At(c.t, 1.0f), c.level, 1e-5) << "t " << c.t;
  // A note shorter than attack plus release still rises and falls.
  EXPECT_GT(e.At(0.05f, 0.1f), 0.f);
  EXPECT_NEAR(e.At(0.0999f, 0.1f), 0.f, 0.01f);
}

TEST(Synth, MixesAreKeptWithinFullScaleAndLoopsHaveTheirExactLength) {
  auto loud = Synth()
                  .Add(0, 0.5f, Tone{Waveform::Square, 220, 0, 0.9f, {0, 0, 1, 0}})
                  .Add(0, 0.5f, Tone{Waveform::Square, 220, 0, 0.9f, {0, 0, 1, 0}})
                  .Build("loud");
  // The two squares are in phase and would add up to 1.8.
  EXPECT_NEAR(loud->Peak(), 1.f, 1e-6);
  auto quiet = Synth().Add(0, 0.5f, Tone{Waveform::Sine, 220, 0, 0.3f, {0, 0, 1, 0}}).Build("quiet");
  EXPECT_NEAR(quiet->Peak(), 0.3f, 0.01f) << "a quiet clip is left as it is";

  // Four quarter-second steps fill 44100 samples, with the rest (-1) at 11025 to 22050; the 2 s
  // asked of Build pads the clip to 88200.
  auto loop = Synth().Melody(0, 0.25f, {60, -1, 64, 67}, Tone{}).Build("loop", 2.f);
  EXPECT_EQ(loop->sampleCount(), 88200);
  EXPECT_NEAR(loop->length(), 2.0, 1e-9);
  // The rest is silent, the notes are not; the padding after them is silent.
  EXPECT_GT(Rms(loop->samples(), 1000, 10000), 0.05f);
  EXPECT_EQ(Rms(loop->samples(), 11025, 22050), 0.f);
  EXPECT_EQ(Rms(loop->samples(), 44100, 88200), 0.f);
}

TEST(Synth, NoiseIsRepeatableAndBrightnessDarkensIt) {
  auto a = Synth(44100, 7).Noise(0, 0.2f, 0.5f, {0, 0, 1, 0}).Build("a");
  auto b = Synth(44100, 7).Noise(0, 0.2f, 0.5f, {0, 0, 1, 0}).Build("b");
  EXPECT_EQ(a->samples(), b->samples());
  // The 0.2 s burst is 8820 samples, so the counts below cover all of it.
  auto dark = Synth(44100, 7).Noise(0, 0.2f, 0.5f, {0, 0, 1, 0}, 0.05f).Build("d");
  // A darker burst crosses zero far less often.
  EXPECT_LT(RisingZeroCrossings(dark->samples(), 0, 8820) * 4, RisingZeroCrossings(a->samples(), 0, 8820));
}

TEST(ClipLibrary, MakesEachNamedClipOnceAndSharesIt) {
  int made = 0;
  AudioClipLibrary::Register("test-once", [&] {
    ++made;
    return audio_test::ToneClip("test-once", 0.1f);
  });
  EXPECT_EQ(made, 0) << "nothing is synthesised before it is asked for";
  AudioClipPtr first = AudioClipLibrary::Get("test-once");
  // Compares pointers, so an equal copy would not pass.
  EXPECT_EQ(AudioClipLibrary::Get("test-once"), first);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(AudioClipLibrary::Get("nothing-here"), nullptr);
}

}  // namespace

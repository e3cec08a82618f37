// The counter and coin-flight helpers: the number texts, both counters'
// step sequences, the search by name, and coin flights of odd sizes.
#include <gtest/gtest.h>

#include "engine/render/TextMesh.h"
#include "engine/tween/Tweens.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/WidgetComponents.h"
#include "game/ui/EssentialMethods.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using MyUtilities::EssentialMethods;

namespace {

// The unit is chosen from the unrounded value. So 999999 is still below the million limit of the
// screen label and rounds up to 1000.0K, and 9999 reads 10.00K on the 3D label. The screen label
// turns to K at 10000 and to M at 1000000; the 3D label turns to K at 5000 and is still in K at
// 1234567.
TEST(NumberTexts, ScreenAndLabelFormsAbbreviateAtTheirOwnLimits) {
  const std::tuple<int, const char*, const char*> kCases[] = {
      // value, screen label, 3D label
      {0, "0", "0"},
      {-42, "-42", "-42"},
      {4999, "4999", "4999"},
      {5000, "5000", "5.00K"},
      {9999, "9999", "10.00K"},
      {10000, "10.0K", "10.00K"},
      {12345, "12.3K", "12.35K"},
      {999999, "1000.0K", "1000.00K"},
      {1000000, "1.00M", "1000.00K"},
      {1234567, "1.23M", "1234.57K"},
  };
  Text screen;
  TextMesh label;
  for (auto [value, s, l] : kCases) {
    EssentialMethods::SetText(screen, value);
    EssentialMethods::SetText(label, value);
    EXPECT_EQ(screen.text(), s) << value;
    EXPECT_EQ(label.text, l) << value;
  }
}

// Every text a counter writes, one entry per step, and when it called back.
struct Counted {
  // The first entry is the label's text before the counter ran, so n distinct written texts give n
  // + 1 entries.
  std::vector<std::string> steps;
  // Stays -1 until the callback runs; RunCounter loops on that sign.
  double completedAt = -1;
};

// Runs one counter in a world of its own and samples the label before each frame. Only changes are
// kept, so the same text written twice counts once. Nothing is read after the last frame, so a
// text first written in the frame that calls back would not be recorded.
template <class Label>
Counted RunCounter(int from, int to, float duration) {
  testing_support::TestWorld tw;
  auto& o = tw->CreateObject("Owner");
  auto& owner = o.AddComponent<Component>();
  auto& label = o.AddComponent<Label>();
  Counted c;
  auto read = [&] {
    // Text hands out its string through a method and TextMesh through a field, so only the
    // matching branch may be compiled.
    if constexpr (std::is_same_v<Label, Text>) return label.text();
    else return label.text;
  };
  c.steps.push_back(read());
  owner.StartRoutine(EssentialMethods::TextCounter(label, from, to, duration, [&] { c.completedAt = tw->time().time; }));
  // 900 frames are 15 s at 1/60 s each, above the longest case of 10 s. A counter that never calls
  // back ends here with completedAt still -1.
  for (int frame = 0; frame < 900 && c.completedAt < 0; ++frame) {
    if (read() != c.steps.back()) c.steps.push_back(read());
    tw.Step();
  }
  return c;
}

struct CounterCase {
  const char* name;
  int from, to;
  float duration;
  size_t steps;  // distinct texts written
  const char* first;
  const char* last;
};

// A second holds 50 steps, one per 0.02 s. From 900 to 12000 each step adds 11100 / 50 = 222, so
// the first value is 1122, shown as 1.1K because the end value sets the unit. From 20000 to 500
// each step takes off 390, which gives a plain 19610.
TEST(TextCounter, ScreenLabelStepsUnitsAndClamps) {
  const CounterCase kCases[] = {
      {"900 to 12000 in 1 s: K from the first step", 900, 12000, 1, 50, "1.1K", "12.0K"},
      {"20000 down to 500: the unit follows the end", 20000, 500, 1, 50, "19610", "500"},
      {"0 seconds runs 5 steps", 0, 100, 0, 5, "20", "100"},
      {"10 seconds runs 250 steps", 0, 250, 10, 250, "1", "250"},
      {"to a million: M with 2 decimals", 0, 2000000, 1, 50, "0.04M", "2.00M"},
  };
  for (const auto& k : kCases) {
    const Counted c = RunCounter<Text>(k.from, k.to, k.duration);
    EXPECT_EQ(c.steps.size(), k.steps + 1) << k.name;  // the label's own text first
    // Stops the case here, since steps[1] below needs a second entry.
    ASSERT_GE(c.steps.size(), 2u) << k.name;
    EXPECT_EQ(c.steps[1], k.first) << k.name;
    EXPECT_EQ(c.steps.back(), k.last) << k.name;
    EXPECT_GT(c.completedAt, 0) << k.name;
  }
}

TEST(TextCounter, EqualValuesShowThatValueAndThe3DLabelRunsAtLeastOneSecond) {
  const Counted same = RunCounter<Text>(700, 700, 1);
  // The empty entry is the label's own text. Repeated writes of 700 would fold into one, so this
  // checks what is shown and not how often it is written.
  EXPECT_EQ(same.steps, (std::vector<std::string>{"", "700"}));
  const Counted label = RunCounter<TextMesh>(0, 100, 0);
  EXPECT_EQ(label.steps.size(), 51u);  // 1 s: 50 steps of 2
  EXPECT_EQ(label.steps[1], "2");
  // One step per 0.02 real seconds is one every second frame of 1/60 s; the
  // callback comes a game second after the last step.
  EXPECT_NEAR(label.completedAt, 100.0 / 60 + 1, 3.0 / 60);
}

TEST(FindChildByName, DepthFirstParentFirstInactiveIncluded) {
  testing_support::TestWorld tw;
  auto& root = tw->CreateObject("Root");
  auto& a = tw->CreateObject("A", &root.transform());
  auto& deep = tw->CreateObject("Coin", &a.transform());
  auto& b = tw->CreateObject("Coin", &root.transform());
  a.SetActive(false);
  // A is Root's first child, so its whole subtree is searched before the direct child b, even
  // though A is inactive and its Coin lies deeper.
  EXPECT_EQ(EssentialMethods::FindChildByName("Coin", root), &deep);
  EXPECT_EQ(EssentialMethods::FindChildByName("Root", root), &root);
  EXPECT_EQ(EssentialMethods::FindChildByName("coin", root), nullptr);
  EXPECT_EQ(EssentialMethods::FindChildByName("Coin", b), &b);
}

// Launching happens inside the call: the copies and the completion callback are checked before any
// frame has run. Requests of 0 and -3 become one coin, and 80 becomes 50.
TEST(SpawnCoins, QuantityIsKeptFromOneToFiftyAndEachCoinArrivesOnce) {
  for (auto [asked, launched] : {std::pair{0, 1}, {-3, 1}, {80, 50}, {7, 7}}) {
    RegisterWidgetComponents();
    testing_support::TestWorld tw;
    tw->AddService(std::make_unique<Tweens>(tw.world()));
    auto& canvas = tw->CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    auto& from = tw->CreateObject("RefCoin", &canvas.transform());
    from.AddComponent<RectTransform>();
    auto& to = tw->CreateObject("Target", &canvas.transform());
    to.AddComponent<RectTransform>().SetAnchoredPosition({0, 800});
    int arrived = 0, completed = 0;
    EssentialMethods::SpawnCoins(from.transform(), asked, to.transform(), true, [&] { ++arrived; },
                                 [&] { ++completed; });
    // The copies become siblings of the reference coin, so the two fixed children are taken off
    // the count.
    auto coins = [&] { return canvas.transform().childCount() - 2; };  // beside the reference and the target
    EXPECT_EQ(coins(), launched) << asked;
    EXPECT_EQ(from.transform().childCount(), 0) << asked;
    EXPECT_EQ(completed, 1) << asked << ": told once the last coin is launched";
    tw.StepSeconds(2.3);  // the longest flight: 0.6 + 0.6 + 1.0
    EXPECT_EQ(arrived, launched) << asked;
    // This holds only if no coin lands before 1.3 s, because a copy goes away a second after its
    // landing.
    EXPECT_EQ(coins(), launched) << asked << ": copies stay a second after landing";
    for (Transform* coin : canvas.transform().children())
      if (coin != &from.transform() && coin != &to.transform())
        EXPECT_LT(glm::distance(coin->position(), to.transform().position()), 1e-3f) << asked;
    // Now 3.4 s have passed, beyond the latest removal at 2.2 + 1.0 = 3.2 s.
    tw.StepSeconds(1.1);
    EXPECT_EQ(coins(), 0) << asked;
  }
}

}  // namespace

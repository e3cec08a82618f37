/*
 * Creates music players, searches object trees, launches coin tweens and turns integers into label
 * text. Both TextCounter overloads wrap their label in a small writer and hand it to Count, which
 * does the stepping for either kind. SetText picks its unit from the value it shows, while Count
 * fixes one unit for the whole run.
 */
#include "game/ui/EssentialMethods.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/World.h"
#include "engine/render/TextMesh.h"
#include "engine/tween/Tweens.h"
#include "engine/widgets/Text.h"
#include "game/audio/BGMConfig.h"

using namespace engine;

namespace MyUtilities {

namespace {
std::string Fixed(float value, int decimals, const char* suffix) {
  // The callers here pass scaled ints, which fit the buffer with room to spare.
  char s[48];
  std::snprintf(s, sizeof s, "%.*f%s", decimals, static_cast<double>(value), suffix);
  return s;
}

// A burst offset: at least 20 away from the coin on each axis that moves.
float PushedOut(float v) { return v > 0 ? v + 20 : v < 0 ? v - 20 : 0; }
}  // namespace

BGMConfig* EssentialMethods::AddBGM(const AudioClipPtr& audioClip) {
  World* world = World::Active();
  return world ? AddBGM(*world, audioClip) : nullptr;
}

BGMConfig* EssentialMethods::AddBGM(World& world, const AudioClipPtr& audioClip) {
  SceneObject& o = world.CreateObject("BGM");
  auto& player = o.AddComponent<BGMConfig>();
  player.Configuration(audioClip);
  return &player;
}

SceneObject* EssentialMethods::FindChildByName(std::string_view name, SceneObject& parent) {
  if (parent.name() == name) return &parent;
  // With duplicate names the first branch in child order wins, even if a later branch has a match
  // nearer the top.
  for (Transform* child : parent.transform().children())
    if (SceneObject* found = FindChildByName(name, child->gameObject())) return found;
  return nullptr;
}

void EssentialMethods::SpawnCoins(Transform& refCoin, int quanitity, Transform& coinEndPos, bool scaleAnimation,
                                  std::function<void()> OnVibrate, std::function<void()> OnComplete) {
  World& world = refCoin.gameObject().world();
  auto* tweens = world.GetService<Tweens>();
  // Zero or a negative quantity still launches one coin, so OnComplete is reached.
  const int count = std::clamp(quanitity, 1, 50);
  for (int i = 0; i < count; ++i) {
    TweenSequence sequence = tweens->Sequence();
    // A sibling, not a child: a copy of a coin with coins in flight under it
    // would copy them too, doubling with every coin.
    SceneObject& coin = world.Instantiate(refCoin.gameObject(), refCoin.parent());
    coin.transform().SetPositionAndRotation(refCoin.position(), refCoin.rotation());
    coin.SetActive(true);
    Transform& t = coin.transform();
    const float rx = PushedOut(world.random().Range(-50.f, 50.f));
    const float ry = PushedOut(world.random().Range(-50.f, 50.f));
    // The copy shares refCoin's parent, so refCoin's local position is a valid base for the copy's
    // local move.
    sequence.Append(tweens->LocalMove(t, refCoin.localPosition() + vec3(rx, ry, 0), 0.6));
    // Appended steps run one after another: a coin lands 1.3 to 1.6 seconds after launch, or 1.6
    // to 2.2 with the shrink.
    if (scaleAnimation) sequence.Append(tweens->Scale(t, t.localScale() / 1.75f, world.random().Range(0.3f, 0.6f)));
    sequence.Append(tweens->Move(t, coinEndPos.position(), world.random().Range(0.7f, 1.0f)).SetEase(Ease::InBack));
    Ref<SceneObject> copy(&coin);
    sequence.OnComplete([tweens, copy, OnVibrate] {
      // The coin may be destroyed while in flight or during the extra second, so the Ref is tested
      // both times.
      if (copy)
        tweens->Sequence().AppendInterval(1).OnComplete([copy] {
          if (copy) copy->world().Destroy(*copy);
        });
      if (OnVibrate) OnVibrate();
    });
    if (OnComplete && i == count - 1) OnComplete();
  }
}

std::string EssentialMethods::LabelNumber(int value) {
  // 4999 stays "4999" and 5000 becomes "5.00K"; there is no "M" form here.
  if (value <= 4999) return std::to_string(value);
  return Fixed(value / 1000.f, 2, "K");
}

std::string EssentialMethods::ScreenNumber(int value) {
  // 9999 stays "9999", 12345 becomes "12.3K" and 2500000 becomes "2.50M".
  if (value <= 9999) return std::to_string(value);
  if (value <= 999999) return Fixed(value / 1000.f, 1, "K");
  return Fixed(value / 1000000.f, 2, "M");
}

void EssentialMethods::SetText(TextMesh& label, int value) { label.text = LabelNumber(value); }

void EssentialMethods::SetText(Text& label, int value) { label.SetText(ScreenNumber(value)); }

Routine EssentialMethods::TextCounter(Text& label, int startValue, int endValue, float duration,
                                      std::function<void()> OnComplete) {
  // The reference becomes a Ref before the routine starts, so a label destroyed during the count
  // is skipped, not written to.
  Ref<Text> ref(&label);
  return Count([ref](const std::string& s) { if (ref) ref->SetText(s); }, startValue, endValue, duration, 0.1f,
               std::move(OnComplete));
}

Routine EssentialMethods::TextCounter(TextMesh& label, int startValue, int endValue, float duration,
                                      std::function<void()> OnComplete) {
  Ref<TextMesh> ref(&label);
  return Count([ref](const std::string& s) { if (ref) ref->text = s; }, startValue, endValue, duration, 1.f,
               std::move(OnComplete));
}

Routine EssentialMethods::Count(std::function<void(const std::string&)> write, int startValue, int endValue,
                                float duration, float shortest, std::function<void()> OnComplete) {
  // The lower bound also keeps steps above zero for the division below: 0.1 seconds gives 5 steps,
  // 5 seconds gives 250.
  duration = std::clamp(duration, shortest, 5.f);
  const bool up = startValue < endValue;
  const char* suffix = "";
  int decimals = 0;
  float divisor = 1;
  // The same limits as ScreenNumber, applied to the end value: counting from 500 to 12000 starts
  // at 0.5 and ends on "12.0K".
  if (endValue > 999999) {
    suffix = "M", decimals = 2, divisor = 1000000;
  } else if (endValue >= 10000) {
    suffix = "K", decimals = 1, divisor = 1000;
  }
  float current = startValue / divisor;
  const float end = endValue / divisor;
  const int steps = static_cast<int>(duration / 0.02f);
  const float fraction = (up ? end - current : current - end) / steps;
  for (int step = 1; step <= steps; ++step) {
    current = up ? current + fraction : current - fraction;
    // The last step writes the end value itself, so rounding built up by the repeated additions
    // never shows in the final text.
    write(Fixed(step == steps ? end : current, decimals, suffix));
    co_await WaitRealSeconds{0.02};
  }
  co_await WaitSeconds{1};
  if (OnComplete) OnComplete();
}

}  // namespace MyUtilities

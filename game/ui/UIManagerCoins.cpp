// The coin side of the interface: the level reward with its multiplier,
// the gift bar, rewarded videos, coin flights and the coin label. Every
// change of the balance applies its amount to the balance of that moment,
// so grants and count-downs that overlap never lose each other's coins.
#include <cmath>
#include <cstdlib>

#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/services/Analytics.h"
#include "engine/tween/Tweens.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "game/GameTrace.h"
#include "game/match/GameManager.h"
#include "game/match/LevelManager.h"
#include "game/services/AdsMediation.h"
#include "game/ui/EssentialMethods.h"
#include "game/ui/UIManager.h"

using namespace engine;
using MyUtilities::EssentialMethods;

namespace Zandrel {

namespace {
// The gift bar's progress is kept under this key between level ends: GiftImageFill saves it,
// LoadPref reads it back, and the grant methods write 0 once a full bar has been paid out.
constexpr const char* kGiftKey = "giftFillAmount";
constexpr double kFlightSeconds = 3.3;  // the longest flight, and the copies' second after it

void Show(const Ref<SceneObject>& o, bool on) { o->SetActive(on); }

// The label must sit on the toast's first child. The result is null when the toast has no child or
// that child has no Text; CheckCoinWiring turns that into an error, while showToast just skips the
// text.
Text* ToastLabel(SceneObject& toast) {
  return toast.transform().childCount() ? toast.transform().GetChild(0)->gameObject().GetComponent<Text>() : nullptr;
}
}  // namespace

// Throws at the first unset field, naming the object's path and the field. The coin methods use
// most of these references without checking them, so this has to pass before they run.
void UIManager::CheckCoinWiring() const {
  const std::string where = gameObject().Path() + ": UIManager.";
  auto need = [&](bool ok, const char* field) {
    if (!ok) throw ContentError(where + field + " must be set");
  };
  need(bool(playerCurrCoinsText), "playerCurrCoinsText");
  need(bool(onLevelCompleteCoinsText), "onLevelCompleteCoinsText");
  need(bool(playerWinPanel), "playerWinPanel");
  need(bool(insuffCoinsPanel), "insuffCoinsPanel");
  need(bool(giftPanel), "giftPanel");
  need(bool(multiplierPanel), "multiplierPanel");
  need(bool(giftImage), "giftImage");
  need(bool(refCoins), "refCoins");
  need(bool(targetCoin), "targetCoin");
  need(bool(nextLevelButton), "nextLevelButton");
  need(bool(noThanksButton), "noThanksButton");
  need(bool(arrow), "arrow");
  need(bool(toast), "toast");
  if (!ToastLabel(*toast)) throw ContentError(where + "toast: its first child needs a Text");
  // RattingStar walks both lists with one index bounded by blueStars, so unequal lengths would
  // read past the end of yellowStars.
  if (blueStars.size() != yellowStars.size())
    throw ContentError(where + "blueStars and yellowStars: need as many of each");
  for (size_t i = 0; i < blueStars.size(); ++i)
    if (!blueStars[i] || !yellowStars[i])
      throw ContentError(where + "blueStars/yellowStars: item " + std::to_string(i) + " must be set");
}

void UIManager::LoadPref() {
  if (giftImage) giftImage->SetFillAmount(prefs_ ? prefs_->GetFloat(kGiftKey, 0) : 0);
}

void UIManager::StartArrowSweep() {
  world().GetService<Tweens>()->LocalMoveX(arrow->transform(), -158, speed)
      .SetEase(Ease::InOutSine)
      .SetLoops(-1, LoopType::Yoyo);
}

void UIManager::Update() {
  Input* input = input_;
  if (!input) return;
  // A test aid: A sends a coin flight.
  if (input->GetKeyDown('a')) StartCoinFlight(world().random().Range(5, 15), false);
  if (input->GetKeyDown(Keys::Escape)) ToggleSettings();
}

void UIManager::OnDestroy() {
  // The event is reached through the class rather than an instance, so a subscription left in
  // place would outlast this component.
  if (videoSubscription_) AdsMediation::rewardUserNow.Unsubscribe(videoSubscription_);
  videoSubscription_ = 0;
}

void UIManager::StartCoinFlight(int count, bool vibrate) {
  // The reference coin shows only while coins fly from it.
  refCoins->gameObject().SetActive(true);
  // Each flight moves the shared deadline on, so overlapping flights keep the coin visible. With
  // flights at 10 s and 12 s the deadline becomes 15.3: the routine waking at 13.3 leaves the coin
  // up and the one at 15.3 hides it. The 1e-9 in HideFlightSource absorbs rounding in that
  // comparison.
  flightSourceUntil_ = world().time().time + kFlightSeconds;
  StartRoutine(HideFlightSource(kFlightSeconds));
  std::function<void()> onVibrate;
  // The manager is looked up on each call, not captured, because the coins land later and it may
  // be gone by then.
  if (vibrate) onVibrate = [] {
    if (GameManager* gm = GameManager::Instance()) gm->Vibrate();
  };
  EssentialMethods::SpawnCoins(refCoins->transform(), count, targetCoin->transform(), true, onVibrate);
}

Routine UIManager::HideFlightSource(double after) {
  co_await WaitSeconds{after};
  if (world().time().time >= flightSourceUntil_ - 1e-9) refCoins->gameObject().SetActive(false);
}

void UIManager::UpdatePlayerCoins() {
  GameManager* gm = GameManager::Instance();
  gm->CoinsNegativeCheck();
  playerCurrCoinsText->SetText(std::to_string(gm->playerCoins));
}

void UIManager::ShowInsuffCoinPanel() {
  GameTrace::Event(world(), "store: not enough coins");
  StartRoutine(ShowAndHidePanel(insuffCoinsPanel, 2));
}

Routine UIManager::ShowAndHidePanel(Ref<SceneObject> panel, float time) {
  if (!panel) co_return;
  panel->SetActive(true);
  co_await WaitSeconds{time};
  // Tested again because the panel may have been destroyed during the wait.
  if (panel) panel->SetActive(false);
}

// The message is taken by value because the coroutine suspends before using it, and a reference
// could dangle by then.
Routine UIManager::showToast(std::string message) {
  co_await EndOfFrame{};
  if (Text* label = ToastLabel(*toast)) label->SetText(message);
  toast->transform().SetLocalScale(vec3(1.f));
  toast->SetActive(true);
  GameTrace::Event(world(), "toast \"" + message + "\"");
  // A newer toast keeps the whole of its time.
  const int mine = ++toastsShown_;
  co_await WaitSeconds{toastTime};
  // With toastTime 2, a toast at 0 s and another at 1 s give numbers 1 and 2. At 2 s the first
  // sees 2 and leaves the panel alone; the second hides it at 3 s.
  if (mine != toastsShown_) co_return;
  toast->transform().SetLocalScale(vec3(0.f));
  toast->SetActive(false);
}

// Lights the first `ratting` positions: 2 out of 3 shows yellow, yellow, blue. Zero or less lights
// none, and a value above the list size lights them all.
void UIManager::RattingStar(int ratting) {
  for (size_t i = 0; i < blueStars.size(); ++i) {
    const bool lit = static_cast<int>(i) < ratting;
    yellowStars[i]->gameObject().SetActive(lit);
    blueStars[i]->gameObject().SetActive(!lit);
  }
}

// Starts the whole reward sequence at once, ordered only by the waits: coins fly now, the balance
// rises after 1.5 + 1 = 2.5 s, the win panel gives way to the gift panel at 4 s, and the bar
// starts filling at 5 s. Changing one delay means checking the others.
void UIManager::GrantCoinsToPlayer() {
  Show(noThanksButton, false);
  Show(multiplierPanel, false);
  StartRoutine(CoinsAnimationIncrement(LevelManager::Instance()->GetCoinsForCompletingLevel()));
  StartRoutine(ShowGiftPanel(4));
  StartRoutine(WaitAndFillGift(5));
  // A bar that paid out last time starts over here, before the delayed fill adds to it. The scale
  // is reset too, since GiftAward enlarged the image.
  if (giftAwared) {
    giftImage->SetFillAmount(0);
    giftAwared = false;
    giftImage->transform().SetLocalScale(vec3(1.f));
    prefs_->SetFloat(kGiftKey, 0);
  }
}

// The same sequence as GrantCoinsToPlayer with the multiplied amount, and with the gift steps a
// second earlier. The panel change at 3 s still comes after the coins are added at 2.5 s.
void UIManager::GrantMultipliedCoins() {
  Show(noThanksButton, false);
  Show(multiplierPanel, false);
  StartRoutine(CoinsAnimationIncrement(multipliedCoins));
  StartRoutine(ShowGiftPanel(3));
  StartRoutine(WaitAndFillGift(4));
  if (giftAwared) {
    giftImage->SetFillAmount(0);
    giftAwared = false;
    giftImage->transform().SetLocalScale(vec3(1.f));
    prefs_->SetFloat(kGiftKey, 0);
  }
}

Routine UIManager::CoinsAnimationIncrement(int coinsIncrement) {
  StartCoinFlight(world().random().Range(5, 15), true);
  co_await WaitSeconds{1.5};
  // The absolute value means a negative amount is still paid out as a gain.
  StartRoutine(CoinsIncrement(std::abs(coinsIncrement)));
}

Routine UIManager::CoinsIncrement(int coinsToBeGranted) {
  GameManager* gm = GameManager::Instance();
  gm->CoinsNegativeCheck();
  co_await WaitSeconds{1};
  // Read after the wait, with no suspension before the write. If grants of 50 and 500 overlap on a
  // balance of 100, the first makes 150 and the second reads 150 and makes 650.
  const int from = gm->playerCoins;
  const int to = from + coinsToBeGranted;
  gm->playerCoins = to;
  StartRoutine(EssentialMethods::TextCounter(*playerCurrCoinsText, from, to, 1));
  Show(noThanksButton, false);
  prefs_->SetInt("playerCoins", to);
  GameTrace::Event(world(), "coins +" + std::to_string(coinsToBeGranted) + " -> " + std::to_string(to));
}

Routine UIManager::CoinsDecrement(int coins) {
  GameManager* gm = GameManager::Instance();
  gm->CoinsNegativeCheck();
  const int from = gm->playerCoins;
  // The full price is taken and saved before the first wait; the loop below only animates the
  // label. For 25 coins from 100 it shows 99, 89, 79, and the last line then sets 75.
  gm->playerCoins = from - coins;
  prefs_->SetInt("playerCoins", gm->playerCoins);
  // After the first wait the code uses only this local and the manager's instance, not members of
  // this object, because the routine runs on the store's object.
  Ref<Text> label = playerCurrCoinsText;
  for (int i = 1; i <= coins; i += 10) {
    if (label) label->SetText(std::to_string(from - i));
    co_await WaitRealSeconds{0.01};
  }
  // Shows the balance of this moment rather than from - coins, so a grant that arrived during the
  // count is included.
  if (label && GameManager::Instance()) label->SetText(std::to_string(GameManager::Instance()->playerCoins));
}

Routine UIManager::ShowGiftPanel(float time) {
  co_await WaitSeconds{time};
  Show(playerWinPanel, false);
  Show(giftPanel, true);
}

Routine UIManager::WaitAndFillGift(float t) {
  co_await WaitSeconds{t};
  StartRoutine(GiftImageFill(0.2f));
}

// Adds the amount in ten steps of 0.1 s: 0.2 becomes 0.02 a step over about one second. The
// next-level button appears only after the last step.
Routine UIManager::GiftImageFill(float amount) {
  for (int i = 0; i < 10; ++i) {
    giftImage->SetFillAmount(giftImage->fillAmount() + amount / 10);
    co_await WaitSeconds{0.1};
  }
  Show(nextLevelButton, true);
  if (giftImage->fillAmount() == 1.f) GiftAward();
  prefs_->SetFloat(kGiftKey, giftImage->fillAmount());
}

void UIManager::GiftAward() {
  Transform& t = giftImage->transform();
  world().GetService<Tweens>()->Scale(t, t.localScale() * 1.5f, 5).SetEase(Ease::InOutSine);
  StartRoutine(CoinsAnimationIncrement(500));
  // Stays set until the next grant, which uses it to empty the bar and restore the image's scale.
  giftAwared = true;
  GameTrace::Event(world(), "gift");
}

void UIManager::RewardCoinsOnAd(int coins) { StartRoutine(CoinsIncrement(coins)); }

void UIManager::onWatchVideo(const std::string& coinType) {
  // The event reports only whether the video was completed, so the kind of reward is remembered
  // here for videoCallback.
  granterCoinType = coinType;
  AdsMediation* ads = AdsMediation::instance.get();
  if (!ads || !ads->IsRewardedVideoReadyForAnyNetwork()) {
    StartRoutine(showToast("Video  Not  Available"));
    return;
  }
  // One subscription at a time: a video that raised nothing (a skipped or
  // failed second-network show) leaves it in place, and a second one would
  // pay the next video twice.
  if (!videoSubscription_) {
    Ref<UIManager> self(this);
    videoSubscription_ = AdsMediation::rewardUserNow.Subscribe([self](bool done) {
      if (self) self->videoCallback(done);
    });
  }
  ads->ShowRewardedVideo();
}

void UIManager::videoCallback(bool isCompleted) {
  if (isCompleted) {
    std::string placement;
    // Only this exact string pays the multiplied level reward; any other type pays 50 coins,
    // without a coin flight.
    if (granterCoinType == "multiplecoin") {
      GrantMultipliedCoins();
      placement = "MultipleRewarded";
    } else {
      StartRoutine(CoinsIncrement(50));
      placement = "Rewarded";
    }
    if (auto* analytics = world().GetService<Analytics>())
      analytics->AdEvent(Analytics::AdAction::RewardReceived, Analytics::AdType::RewardedVideo, "Coins", placement);
    Log::Warning("yes");
  } else {
    StartRoutine(showToast("Watch  Complete  Video"));
    Log::Warning("no");
  }
  // Both outcomes end the subscription, so the next onWatchVideo makes a fresh one.
  AdsMediation::rewardUserNow.Unsubscribe(videoSubscription_);
  videoSubscription_ = 0;
}

}  // namespace Zandrel

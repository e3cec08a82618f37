#pragma once
// Shared helpers of the interface and the stores: the music player, coin
// flights, the number labels with "K" and "M", and a search by name. They
// hold no state; a counter is a routine its caller starts on one of its
// own components, so it ends with that component.
#include <functional>
#include <string>
#include <string_view>

#include "engine/audio/AudioClipLibrary.h"
#include "engine/core/Routine.h"

namespace engine {
class SceneObject;
class Text;
class TextMesh;
class Transform;
class World;
}  // namespace engine

namespace MyUtilities {

class BGMConfig;

class EssentialMethods {
 public:
  // A new "BGM" object with a music player for the clip; the returned
  // player is the new one even when it gives way to one already playing.
  static BGMConfig* AddBGM(const engine::AudioClipPtr& audioClip);
  static BGMConfig* AddBGM(engine::World& world, const engine::AudioClipPtr& audioClip);

  // Depth first, parent first, inactive objects included; exact names.
  static engine::SceneObject* FindChildByName(std::string_view name, engine::SceneObject& parent);

  // 1 to 50 copies of refCoin (siblings of it, drawn above) burst out
  // around it and fly to where coinEndPos is now. OnVibrate runs as each coin arrives; OnComplete runs
  // once the last coin has been launched (not when it lands).
  static void SpawnCoins(engine::Transform& refCoin, int quanitity, engine::Transform& coinEndPos,
                         bool scaleAnimation, std::function<void()> OnVibrate = {},
                         std::function<void()> OnComplete = {});

  static void SetText(engine::TextMesh& label, int value);
  static void SetText(engine::Text& label, int value);
  // What SetText writes: the 3D label's form and the screen label's form.
  static std::string LabelNumber(int value);
  static std::string ScreenNumber(int value);

  // Counts the label from startValue to endValue over `duration` real
  // seconds, one step per 0.02 s and at most one a frame, in the unit the
  // end value calls for; then waits 1 game second and calls OnComplete.
  static engine::Routine TextCounter(engine::Text& label, int startValue, int endValue, float duration,
                                     std::function<void()> OnComplete = {});
  static engine::Routine TextCounter(engine::TextMesh& label, int startValue, int endValue, float duration,
                                     std::function<void()> OnComplete = {});

 private:
  static engine::Routine Count(std::function<void(const std::string&)> write, int startValue, int endValue,
                               float duration, float shortest, std::function<void()> OnComplete);
};

}  // namespace MyUtilities

#pragma once
// What a button does when clicked: the calls the scene bound (checked
// against ButtonBindings when the scene is read) and then the listeners
// code added. Scene form of the "onClick" field:
//   [{"target": "Managers/UI", "component": "UIManager", "operation": "RattingStar", "argument": 3},
//    {"target": "Canvas/TapToPlay", "operation": "SetActive", "argument": false}]
// "target" is a reference (path or "#id"); without "component" the call
// goes to the scene object itself; "argument" is left out for no argument.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/widgets/ButtonBindings.h"

namespace engine {

struct ButtonCall {
  Ref<Object> target;     // the component (or scene object) called
  std::string component;  // its type name; empty for the scene object
  std::string operation;
  ButtonArgument argument;
  std::shared_ptr<const ButtonBindings::Operation> resolved;
};

class ButtonClickedEvent {
 public:
  using ListenerId = int;
  ListenerId AddListener(std::function<void()> listener);
  void RemoveListener(ListenerId id);
  void RemoveAllListeners();  // code listeners only; scene calls stay
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

  const std::vector<ButtonCall>& persistentCalls() const { return calls_; }
  std::vector<ButtonCall>& persistentCalls() { return calls_; }

  // Scene calls in order, then listeners in the order added. A call whose
  // target is gone is skipped with a warning naming `where`.
  void Invoke(const std::string& where) const;

 private:
  std::vector<ButtonCall> calls_;
  std::vector<std::pair<ListenerId, std::function<void()>>> listeners_;
  ListenerId nextId_ = 1;
};

// Reads the scene form; a call naming no registered operation (or with an
// argument of the wrong kind) fails the load.
template <>
struct FieldTraits<ButtonClickedEvent> {
  static void Read(const Json& j, ButtonClickedEvent& e, FieldContext& ctx);
  static Json Write(const ButtonClickedEvent& e, FieldContext& ctx);
};

}  // namespace engine

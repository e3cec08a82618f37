/*
 * Reads, writes and runs the calls bound to a button. Reading checks each call's keys, parses its
 * argument, resolves the operation for that argument's kind and only then asks the context to fill
 * in the target. Invoke later uses the resolved operation directly, with no lookup by name.
 * Writing produces the same form that reading accepts.
 */
#include "engine/widgets/ButtonClickedEvent.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

// Ids count up from 1 and are not reset by RemoveAllListeners, so an old id cannot remove a newer
// listener.
ButtonClickedEvent::ListenerId ButtonClickedEvent::AddListener(std::function<void()> listener) {
  const ListenerId id = nextId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void ButtonClickedEvent::RemoveListener(ListenerId id) {
  std::erase_if(listeners_, [&](auto& l) { return l.first == id; });
}

void ButtonClickedEvent::RemoveAllListeners() { listeners_.clear(); }

void ButtonClickedEvent::Invoke(const std::string& where) const {
  // Copies: a call may add or remove listeners, or change the bindings.
  const std::vector<ButtonCall> calls = calls_;
  // A listener removed during this click still runs in it, and one added waits for the next click.
  const auto listeners = listeners_;
  for (const ButtonCall& call : calls) {
    // Fetched just before its own call rather than up front, since an earlier call may have
    // destroyed it.
    Object* target = call.target.get();
    if (!target || !call.resolved) {
      Log::Warning(where + ": the target of " + call.operation + " is gone; call skipped");
      continue;
    }
    call.resolved->call(*target, call.argument);
  }
  for (auto& [id, fn] : listeners)
    if (fn) fn();
}

namespace {

// Relies on ButtonArgKind listing its values in the same order as the ButtonArgument alternatives;
// change both together.
ButtonArgKind KindOf(const ButtonArgument& a) {
  return static_cast<ButtonArgKind>(a.index());
}

ButtonArgument ReadArgument(const Json& j) {
  if (j.is_boolean()) return j.get<bool>();
  // Must precede the general number test, which also accepts integers. 3 becomes an int and 3.0 a
  // float, which decides the overload chosen.
  if (j.is_number_integer()) {
    // Read as 64 bits first, so 3000000000 is reported instead of being cut down to 32 bits.
    const long long v = j.get<long long>();
    if (v < INT32_MIN || v > INT32_MAX) FieldFail("argument " + j.dump() + " does not fit a 32-bit int");
    return static_cast<int>(v);
  }
  if (j.is_number()) return j.get<float>();
  if (j.is_string()) return j.get<std::string>();
  FieldFail("argument must be a bool, a number or a text, got " + j.dump());
}

Json WriteArgument(const ButtonArgument& a) {
  switch (KindOf(a)) {
    case ButtonArgKind::None: return nullptr;
    case ButtonArgKind::Bool: return std::get<bool>(a);
    case ButtonArgKind::Int: return std::get<int>(a);
    case ButtonArgKind::Float: return std::get<float>(a);
    case ButtonArgKind::Text: return std::get<std::string>(a);
  }
  return nullptr;
}

// Fills `call` in place: the context keeps the address of its target until
// the file's references are resolved.
void ReadCall(const Json& j, FieldContext& ctx, ButtonCall& call) {
  if (!j.is_object()) FieldFail("a call must be an object {\"target\", \"operation\"...}, got " + j.dump());
  // Unknown keys fail the load, so a misspelt optional key such as "argument" is not silently
  // ignored.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "target" && it.key() != "component" && it.key() != "operation" && it.key() != "argument")
      FieldFail("unknown key '" + it.key() + "'");
  if (!j.contains("operation") || !j["operation"].is_string()) FieldFail("\"operation\" must be a text");
  if (!j.contains("target")) FieldFail("\"target\" is missing");
  call.operation = j["operation"].get<std::string>();
  if (j.contains("component")) {
    if (!j["component"].is_string()) FieldFail("\"component\" must be a text");
    call.component = j["component"].get<std::string>();
  }
  // Parsed before the operation is resolved, because its kind selects the overload. A missing or
  // null argument leaves the variant empty, which means None.
  if (j.contains("argument") && !j["argument"].is_null()) call.argument = ReadArgument(j["argument"]);

  const std::string shownType = call.component.empty() ? "the scene object" : call.component;
  // Without a component name the call is looked up among the scene object's own operations.
  std::type_index type = typeid(SceneObject);
  if (!call.component.empty()) {
    const ComponentType* ct = ComponentRegistry::Global().Find(call.component);
    if (!ct) FieldFail("unknown component type '" + call.component + "'");
    type = ct->type;
  }
  const ButtonBindings::TypeTable* table = ButtonBindings::Find(type);
  if (!table) FieldFail(shownType + " has no operations that buttons can call");
  call.resolved = ButtonBindings::FindOperation(*table, call.operation, KindOf(call.argument));
  if (!call.resolved) {
    // An empty list means the name itself is unknown; otherwise the name exists but takes other
    // arguments, and the message lists them.
    const std::string have = ButtonBindings::DescribeOverloads(*table, call.operation);
    if (have.empty()) FieldFail(shownType + " has no operation '" + call.operation + "'");
    FieldFail(shownType + "." + call.operation + " takes " + have + ", but the call gives " +
              ButtonArgKindName(KindOf(call.argument)));
  }
  // A float operation bound with a whole number gets it as a float.
  if (call.resolved->argument == ButtonArgKind::Float && KindOf(call.argument) == ButtonArgKind::Int)
    call.argument = static_cast<float>(std::get<int>(call.argument));
  ctx.ReadRef(j["target"], call.target, table->finder, call.component.empty() ? "object" : "component");
}

}  // namespace

// A value that is not a list fails before the clear, leaving the existing calls untouched.
void FieldTraits<ButtonClickedEvent>::Read(const Json& j, ButtonClickedEvent& e, FieldContext& ctx) {
  if (!j.is_array()) FieldFail("expected a list of calls, got " + j.dump());
  auto& calls = e.persistentCalls();
  calls.clear();
  // Reserved so that no target moves before the references are resolved.
  calls.reserve(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    // Added before reading so that ReadCall works on the element's final address.
    calls.emplace_back();
    try {
      ReadCall(j[i], ctx, calls.back());
    } catch (const FieldError& err) {
      FieldFail("item " + std::to_string(i) + ": " + err.what());
    }
  }
}

Json FieldTraits<ButtonClickedEvent>::Write(const ButtonClickedEvent& e, FieldContext& ctx) {
  Json out = Json::array();
  for (const ButtonCall& c : e.persistentCalls()) {
    Json cj;
    cj["target"] = ctx.WriteRef(c.target);
    if (!c.component.empty()) cj["component"] = c.component;
    cj["operation"] = c.operation;
    if (c.argument.index() != 0) cj["argument"] = WriteArgument(c.argument);
    out.push_back(std::move(cj));
  }
  return out;
}

}  // namespace engine

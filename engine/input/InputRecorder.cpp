/*
 * Converts a timeline of input events to JSON text and back, checking the text strictly on the way
 * in. Save runs ToJson over the recorded events and hands the result to an atomic file write. Load
 * reads a file and passes its text to FromJson, which either returns the complete list or throws
 * through Fail, so a caller never gets part of a recording. Both directions share one table of
 * kind names, and both treat a key event as carrying a key, and any other event as carrying a
 * pointer and a position.
 */
#include "engine/input/InputRecorder.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/ContentError.h"
#include "engine/core/FileIO.h"
#include "engine/core/JsonText.h"

namespace engine {

namespace {

using Json = nlohmann::json;
using Kind = InputEvent::Kind;

struct KindName {
  Kind kind;
  const char* name;
};
// Names are written from this table and matched against it when reading. A new event kind needs a
// row here, and renaming one makes existing recordings fail as an unknown kind.
constexpr KindName kKinds[] = {{Kind::PointerDown, "down"},
                               {Kind::PointerMove, "move"},
                               {Kind::PointerUp, "up"},
                               {Kind::PointerCancel, "cancel"},
                               {Kind::KeyDown, "key"}};

const char* NameOf(Kind k) {
  for (auto& kn : kKinds)
    if (kn.kind == k) return kn.name;
  // Reached only for a kind without a row; FromJson would then refuse the "?" it finds in the
  // text.
  return "?";
}

[[noreturn]] void Fail(const std::string& source, const std::string& what) {
  throw ContentError(source + ": " + what);
}

double Number(const Json& j, const char* field, const std::string& source, size_t index) {
  auto it = j.find(field);
  // is_number covers whole numbers too, so a time written as 2 reads as 2.0.
  if (it == j.end() || !it->is_number())
    Fail(source, "event " + std::to_string(index) + ": \"" + field + "\" must be a number");
  const double v = it->get<double>();
  if (!std::isfinite(v)) Fail(source, "event " + std::to_string(index) + ": \"" + field + "\" is not finite");
  return v;
}

int Integer(const Json& j, const char* field, const std::string& source, size_t index) {
  auto it = j.find(field);
  // Goes by how the number is written: 3 passes, while 3.0 is a floating-point value in JSON and
  // is refused.
  if (it == j.end() || !it->is_number_integer())
    Fail(source, "event " + std::to_string(index) + ": \"" + field + "\" must be a whole number");
  return it->get<int>();
}

}  // namespace

std::string InputRecorder::ToJson(const std::vector<TimedInputEvent>& events) {
  Json list = Json::array();
  for (const auto& [t, e] : events) {
    Json j = {{"t", t}, {"kind", NameOf(e.kind)}};
    // A Space press at 0.5 gives t 0.5, kind "key" and key 32. Its pointer and position are not
    // written, so they read back as the defaults of InputEvent.
    if (e.kind == Kind::KeyDown) {
      j["key"] = e.key;
    } else {
      j["pointer"] = e.pointer;
      j["x"] = e.position.x;
      j["y"] = e.position.y;
    }
    list.push_back(std::move(j));
  }
  Json doc = {{"format", kFormat}, {"version", kVersion}, {"events", std::move(list)}};
  return doc.dump(1);
}

std::vector<TimedInputEvent> InputRecorder::FromJson(std::string_view text, const std::string& source) {
  const Json doc = ParseJsonText(text, source);
  // The format is checked before the version, so some other JSON file is reported as not being a
  // recording, not as a wrong version. contains comes first because indexing a const object needs
  // the key to exist.
  if (!doc.is_object() || !doc.contains("format") || doc["format"] != kFormat)
    Fail(source, std::string("not an input recording (expected \"format\": \"") + kFormat + "\")");
  if (!doc.contains("version") || !doc["version"].is_number_integer())
    Fail(source, "input recording without a whole-number \"version\"");
  const int version = doc["version"].get<int>();
  if (version != kVersion)
    Fail(source, "input recording version " + std::to_string(version) + " is not readable by this build (reads " +
                     std::to_string(kVersion) + ")");
  if (!doc.contains("events") || !doc["events"].is_array()) Fail(source, "\"events\" must be a list");

  std::vector<TimedInputEvent> out;
  const Json& list = doc["events"];
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& j = list[i];
    if (!j.is_object()) Fail(source, "event " + std::to_string(i) + " is not an object");
    TimedInputEvent te;
    te.time = Number(j, "t", source, i);
    // Equal times pass, since several events can come from one poll. Times 0.5, 0.5, 0.4 fail at
    // event 2.
    if (!out.empty() && te.time < out.back().time)
      Fail(source, "event " + std::to_string(i) + " is earlier than the one before it");
    auto kind = j.find("kind");
    const KindName* found = nullptr;
    if (kind != j.end() && kind->is_string())
      for (auto& kn : kKinds)
        if (*kind == kn.name) found = &kn;
    // Still null when the kind is missing, is not a string or is not in the table; the three cases
    // share this message.
    if (!found) Fail(source, "event " + std::to_string(i) + ": unknown \"kind\"");
    te.event.kind = found->kind;
    if (found->kind == Kind::KeyDown) {
      te.event.key = Integer(j, "key", source, i);
    } else {
      te.event.pointer = Integer(j, "pointer", source, i);
      te.event.position = vec2(static_cast<float>(Number(j, "x", source, i)), static_cast<float>(Number(j, "y", source, i)));
    }
    out.push_back(te);
  }
  return out;
}

std::vector<TimedInputEvent> InputRecorder::Load(const std::filesystem::path& file) {
  const std::optional<std::string> text = ReadWholeFile(file);
  // A file that cannot be read throws the same ContentError as bad content, with the path as its
  // source.
  if (!text) Fail(file.string(), "cannot open the input recording");
  return FromJson(*text, file.string());
}

void InputRecorder::Save(const std::filesystem::path& file) const {
  std::string error;
  if (!WriteFileAtomic(file, ToJson(events_) + '\n', &error))
    throw std::runtime_error(error + " (the input recording)");
}

}  // namespace engine

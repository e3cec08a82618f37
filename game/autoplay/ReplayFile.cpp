/*
 * Turns a run into versioned JSON text and back. Save writes the text that ToJson builds; Load
 * reads a file and passes its text to FromJson, which checks values before storing them and throws
 * at the first bad one, so the caller gets no half-read replay. Failure messages start with the
 * source, which is the file's path when Load is the caller. The input timeline goes through
 * InputRecorder both ways, as its own JSON nested in the document.
 */
#include "game/autoplay/ReplayFile.h"

#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/ContentError.h"
#include "engine/core/FileIO.h"
#include "engine/core/JsonText.h"
#include "game/services/OutsideClients.h"
#include "engine/input/InputRecorder.h"

namespace Zandrel {

namespace {
using Json = nlohmann::json;

[[noreturn]] void Fail(const std::string& source, const std::string& what) {
  throw engine::ContentError(source + ": " + what);
}

// The result refers into j, so the document must outlive it. `where` only prefixes the message, as
// in: options: "levels" is missing.
const Json& Member(const Json& j, const char* key, const std::string& source, const char* where = "") {
  auto it = j.find(key);
  if (it == j.end()) Fail(source, std::string(where) + "\"" + key + "\" is missing");
  return *it;
}

// The type test comes first because get<double> on a text would throw the JSON library's own
// exception, without the source.
double FiniteNumber(const Json& j, const std::string& source, const std::string& what) {
  if (!j.is_number() || !std::isfinite(j.get<double>())) Fail(source, what + " must be a number");
  return j.get<double>();
}

// Both bounds are accepted. A value written 3.0 is a float to the JSON library and is refused,
// whole as it is.
int WholeNumber(const Json& j, const std::string& source, const std::string& what, long lo, long hi) {
  if (!j.is_number_integer() || j.get<long long>() < lo || j.get<long long>() > hi)
    Fail(source, what + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
  return static_cast<int>(j.get<long long>());
}
}  // namespace

bool ReplayFile::IsSceneName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  // Dots and slashes are refused, so a name such as ../game cannot lead out of a folder. The cast
  // matters where char is signed: isalnum is undefined for negative values other than EOF.
  for (char ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '_') return false;
  return true;
}

std::string ReplayFile::ToJson() const {
  Json doc;
  doc["format"] = kFormat;
  doc["version"] = kVersion;
  doc["seed"] = seed;
  doc["options"] = {{"scene", scene}, {"playNow", playNow}, {"autoplay", autoplay},
                    {"levels", levels}, {"width", width},    {"height", height}, {"ads", ads}};
  // Made objects up front: an untouched Json is null, and FromJson would refuse the prefs of a run
  // that had none.
  Json ints = Json::object(), floats = Json::object();
  for (auto& [k, v] : intPrefs) ints[k] = v;
  for (auto& [k, v] : floatPrefs) floats[k] = v;
  doc["prefs"] = {{"ints", ints}, {"floats", floats}};
  doc["frames"] = frames;
  if (frameTimes.empty()) doc["frameTime"] = frameTime;
  else doc["frameTimes"] = frameTimes;
  doc["hash"] = hash;
  // Parsed again so that the timeline nests as JSON instead of becoming one quoted string.
  doc["input"] = Json::parse(engine::InputRecorder::ToJson(input));
  return doc.dump(1);
}

ReplayFile ReplayFile::FromJson(const std::string& text, const std::string& source) {
  const Json doc = engine::ParseJsonText(text, source);
  // The order matters: operator[] on a const document needs the key to exist, so contains goes
  // before it.
  if (!doc.is_object() || !doc.contains("format") || doc["format"] != kFormat)
    Fail(source, std::string("not a replay (expected \"format\": \"") + kFormat + "\")");
  const Json& version = Member(doc, "version", source);
  if (!version.is_number_integer()) Fail(source, "replay without a whole-number \"version\"");
  if (version.get<int>() != kVersion)
    Fail(source, "replay version " + version.dump() + " is not readable by this build (reads " +
                     std::to_string(kVersion) + ")");

  ReplayFile r;
  const Json& seed = Member(doc, "seed", source);
  // The parser stores whole numbers of 0 or more as unsigned, so -1 and 1.5 fail here, while seeds
  // up to 2^64 - 1 keep their exact value.
  if (!seed.is_number_unsigned()) Fail(source, "\"seed\" must be a whole number of 0 or more");
  r.seed = seed.get<uint64_t>();

  const Json& o = Member(doc, "options", source);
  if (!o.is_object()) Fail(source, "\"options\" must be an object");
  const Json& scene = Member(o, "scene", source, "options: ");
  if (!scene.is_string() || !IsSceneName(scene.get<std::string>()))
    Fail(source, "options: \"scene\" must be the name of a scene (letters, digits, - and _)");
  r.scene = scene.get<std::string>();
  for (auto [key, flag] : {std::pair{"playNow", &r.playNow}, std::pair{"autoplay", &r.autoplay}}) {
    const Json& b = Member(o, key, source, "options: ");
    if (!b.is_boolean()) Fail(source, std::string("options: \"") + key + "\" must be true or false");
    *flag = b.get<bool>();
  }
  r.levels = WholeNumber(Member(o, "levels", source, "options: "), source, "options: \"levels\"", 1, 1000000);
  r.width = WholeNumber(Member(o, "width", source, "options: "), source, "options: \"width\"", 1, 100000);
  r.height = WholeNumber(Member(o, "height", source, "options: "), source, "options: \"height\"", 1, 100000);
  // Optional, unlike the other options: without the key r.ads stays empty.
  if (o.contains("ads")) {
    if (!o["ads"].is_string() || !IsAdsMode(o["ads"].get<std::string>()))
      Fail(source, "options: \"ads\" must be \"always\", \"never\", \"flaky\" or empty");
    r.ads = o["ads"].get<std::string>();
  }

  const Json& prefs = Member(doc, "prefs", source);
  if (!prefs.is_object()) Fail(source, "\"prefs\" must be an object");
  const Json& ints = Member(prefs, "ints", source, "prefs: ");
  const Json& floats = Member(prefs, "floats", source, "prefs: ");
  if (!ints.is_object() || !floats.is_object()) Fail(source, "prefs: \"ints\" and \"floats\" must be objects");
  for (auto it = ints.begin(); it != ints.end(); ++it)
    r.intPrefs[it.key()] = WholeNumber(*it, source, "prefs: \"" + it.key() + "\"", INT32_MIN, INT32_MAX);
  // ToJson widened each float to a double, so narrowing gives the same float back: 0.1f is written
  // as 0.10000000149011612 and returns as 0.1f.
  for (auto it = floats.begin(); it != floats.end(); ++it)
    r.floatPrefs[it.key()] = static_cast<float>(FiniteNumber(*it, source, "prefs: \"" + it.key() + "\""));

  const Json& frames = Member(doc, "frames", source);
  if (!frames.is_number_unsigned() || frames.get<uint64_t>() > static_cast<uint64_t>(kMaxFrames))
    Fail(source, "\"frames\" must be a whole number from 0 to " + std::to_string(kMaxFrames));
  r.frames = frames.get<long>();
  if (doc.contains("frameTimes")) {
    const Json& list = doc["frameTimes"];
    // Needs the frame count read above. With 3 frames only a list of 3 passes, which keeps the
    // at() in FrameTime within range for frames 0 to 2.
    if (!list.is_array() || static_cast<long>(list.size()) != r.frames)
      Fail(source, "\"frameTimes\" must list one time for each of the " + std::to_string(r.frames) + " frames");
    for (const Json& t : list) {
      const double dt = FiniteNumber(t, source, "each of \"frameTimes\"");
      if (dt <= 0 || dt > kMaxFrameTime) Fail(source, "\"frameTimes\" must be above 0 and at most 10 s");
      r.frameTimes.push_back(dt);
    }
  } else {
    r.frameTime = FiniteNumber(Member(doc, "frameTime", source), source, "\"frameTime\"");
    if (r.frameTime <= 0 || r.frameTime > kMaxFrameTime) Fail(source, "\"frameTime\" must be above 0 and at most 10 s");
  }
  const Json& hash = Member(doc, "hash", source);
  if (!hash.is_string()) Fail(source, "\"hash\" must be a text");
  r.hash = hash.get<std::string>();
  // The recorder reads text, so the nested part is dumped to text again; the suffix tells its
  // errors from those of the outer document.
  r.input = engine::InputRecorder::FromJson(Member(doc, "input", source).dump(), source + " (input)");
  return r;
}

ReplayFile ReplayFile::Load(const std::filesystem::path& file) {
  const std::optional<std::string> text = engine::ReadWholeFile(file);
  if (!text) Fail(file.string(), "cannot open the replay");
  return FromJson(*text, file.string());
}

void ReplayFile::Save(const std::filesystem::path& file) const {
  std::string error;
  if (!engine::WriteFileAtomic(file, ToJson() + '\n', &error)) throw std::runtime_error(error + " (the replay)");
}

}  // namespace Zandrel

/*
 * Finds parameters and states by hash, and loads controllers from files. A name in a scene field
 * goes through FieldTraits to LoadNamed and Load, which parses the file or hands out the cached
 * object, so animators naming the same unchanged file share one const controller.
 */
#include "engine/anim/AnimatorController.h"

#include <map>
#include <system_error>

#include "engine/anim/AnimatorControllerLoader.h"
#include "engine/core/Paths.h"
#include "engine/core/SceneLoader.h"

namespace engine {

int AnimatorController::Hash(std::string_view name) {
  // FNV-1a: stable across runs and platforms, so ids can be stored.
  uint32_t h = 2166136261u;
  // Reading bytes as unsigned keeps those above 127 from being sign-extended, which would make the
  // hash depend on the platform's char.
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

void AnimatorController::IndexParameters() {
  parameterHashes_.clear();
  for (const AnimatorParameter& p : parameters) parameterHashes_.push_back(p.hash);
}

int AnimatorController::FindParameter(int hash) const {
  // Equal counts are taken to mean the lists agree, so call IndexParameters again after changing a
  // hash in place. A controller built in code without it falls through to the slower loop.
  if (parameterHashes_.size() == parameters.size()) {
    for (size_t i = 0; i < parameterHashes_.size(); ++i)
      if (parameterHashes_[i] == hash) return static_cast<int>(i);
    return -1;
  }
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].hash == hash) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindState(int hash) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].hash == hash) return static_cast<int>(i);
  return -1;
}

float AnimatorController::StateLength(int state) const {
  const int clip = states.at(state).clip;
  // The result must stay above zero, because NormalizedTime divides by it.
  if (clip < 0 || clips[clip].length <= 0) return 1.f;
  return clips[clip].length;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::filesystem::path& file) {
  // Content does not change during a run; the stamp only catches edits
  // between loads (tools, tests).
  struct Entry {
    std::filesystem::file_time_type stamp;
    std::uintmax_t size;
    std::shared_ptr<const AnimatorController> controller;
  };
  static std::map<std::string, Entry> cache;
  // With error codes a missing file does not throw here; it skips the cache and is reported by
  // ReadJsonFile.
  std::error_code ec, ec2;
  const auto stamp = std::filesystem::last_write_time(file, ec);
  const auto size = std::filesystem::file_size(file, ec2);
  if (ec2) ec = ec2;
  const std::string key = file.lexically_normal().string();
  if (!ec) {
    auto it = cache.find(key);
    if (it != cache.end() && it->second.stamp == stamp && it->second.size == size) return it->second.controller;
  }
  const Json j = SceneLoader::ReadJsonFile(file);  // throws for a missing or unparsable file
  auto c = AnimatorControllerLoader::FromJson(j, file.stem().string(), file.string());
  // Reached only after a successful parse, so a failed load is tried again next time. Replacing a
  // stale entry leaves animators that hold the old controller unaffected, as they share its
  // ownership.
  if (!ec) cache[key] = {stamp, size, c};
  return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::LoadNamed(const std::string& name) {
  return Load(Paths::ContentDir() / "animators" / (name + ".json"));
}

void FieldTraits<std::shared_ptr<const AnimatorController>>::Read(
    const Json& j, std::shared_ptr<const AnimatorController>& v, FieldContext&) {
  if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
    v.reset();
    return;
  }
  if (!j.is_string()) FieldFail("expected the name of a controller in content/animators, got " + j.dump());
  try {
    v = AnimatorController::LoadNamed(j.get<std::string>());
  } catch (const ContentError& e) {
    FieldFail(e.what());
  }
}

Json FieldTraits<std::shared_ptr<const AnimatorController>>::Write(
    const std::shared_ptr<const AnimatorController>& v, FieldContext&) {
  return v ? Json(v->name) : Json("");
}

}  // namespace engine

/*
 * Maps names to makers and the clips they built in one process-wide table, and uses it to load
 * clip fields by name. Get runs the maker on first demand and hands out the same clip until the
 * name is registered again.
 */
#include "engine/audio/AudioClipLibrary.h"

#include <map>

namespace engine {

namespace {
struct Entry {
  AudioClipLibrary::Maker maker;
  AudioClipPtr clip;
};
std::map<std::string, Entry, std::less<>>& Entries() {
  static std::map<std::string, Entry, std::less<>> entries;
  return entries;
}
}  // namespace

void AudioClipLibrary::Register(std::string name, Maker maker) {
  Entries()[std::move(name)] = Entry{std::move(maker), nullptr};
}

bool AudioClipLibrary::Has(std::string_view name) { return Entries().find(name) != Entries().end(); }

AudioClipPtr AudioClipLibrary::Get(std::string_view name) {
  auto it = Entries().find(name);
  if (it == Entries().end()) return nullptr;
  // A maker that returns null leaves the entry unbuilt, so the next Get calls it again.
  if (!it->second.clip && it->second.maker) it->second.clip = it->second.maker();
  return it->second.clip;
}

void FieldTraits<AudioClipPtr>::Read(const Json& j, AudioClipPtr& clip, FieldContext&) {
  if (j.is_null()) {
    clip = nullptr;
    return;
  }
  if (!j.is_string()) FieldFail("expected a clip name or null, got " + j.dump());
  const std::string name = j.get<std::string>();
  AudioClipPtr found = AudioClipLibrary::Get(name);
  if (!found) FieldFail("no audio clip is registered as '" + name + "'");
  clip = std::move(found);
}

Json FieldTraits<AudioClipPtr>::Write(const AudioClipPtr& clip, FieldContext&) {
  if (!clip) return nullptr;
  // Writes the clip's own name, so reading it back needs the clip registered under that same name.
  return clip->name();
}

}  // namespace engine

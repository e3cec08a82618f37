#pragma once
// Clips by name, so scenes can name them ("clip": "bounce"). Modules
// register a maker per name; the clip is synthesised on first use and
// shared from then on.
#include <functional>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/core/Fields.h"

namespace engine {

class AudioClipLibrary {
 public:
  using Maker = std::function<AudioClipPtr()>;
  // Registering a name again replaces its maker (and forgets a built clip).
  static void Register(std::string name, Maker maker);
  static bool Has(std::string_view name);
  // Null when the name is unknown.
  static AudioClipPtr Get(std::string_view name);
};

// A clip field: its registered name, or null for none.
template <>
struct FieldTraits<AudioClipPtr> {
  static void Read(const Json& j, AudioClipPtr& clip, FieldContext&);
  static Json Write(const AudioClipPtr& clip, FieldContext&);
};

}  // namespace engine

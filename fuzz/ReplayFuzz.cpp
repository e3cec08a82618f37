// A replay file: read, and its input played into a recorded source.
#include "engine/core/ContentError.h"
#include "engine/input/RecordedInputSource.h"
#include "fuzz/FuzzSupport.h"
#include "game/autoplay/ReplayFile.h"

// One input exercises three things: parsing, polling at the file's own frame times, and writing
// back as JSON.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::Init();
  try {
    const auto r = Zandrel::ReplayFile::FromJson(std::string(reinterpret_cast<const char*>(data), size), "fuzz.replay");
    engine::RecordedInputSource source(r.input);
    std::vector<engine::InputEvent> events;
    double t = 0;
    // The cap of 1000 keeps a huge frame count in the file from stalling the run.
    for (long f = 0; f < r.frames && f < 1000; ++f) {
      t += r.FrameTime(f);
      events.clear();
      source.Poll(t, events);
    }
    (void)r.ToJson();
  } catch (const engine::ContentError&) {
  }
  return 0;
}

/*
 * Fills the playback timeline from a recording file or a ready list, and leaves the replay to the
 * scripted source.
 */
#include "engine/input/RecordedInputSource.h"

#include "engine/input/InputRecorder.h"

namespace engine {

RecordedInputSource::RecordedInputSource(const std::filesystem::path& file)
    : script_(InputRecorder::Load(file)) {}

RecordedInputSource::RecordedInputSource(std::vector<TimedInputEvent> events) : script_(std::move(events)) {}

}  // namespace engine

#pragma once
// Whole-file reads and crash-safe writes, shared by every file the game keeps
// (scenes, replays, recordings, save files).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The bytes of `file`, or nothing with `error` (if given) saying why.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, std::string* error = nullptr);

// Replaces `file` with `bytes` so that a crash or a full disk leaves either
// the old file or the new one, never a mix: the bytes go to a temporary file
// in the same folder, are synced, and the temporary is renamed over the
// target (then the folder is synced so the rename itself survives). On
// failure the old file is untouched, no temporary is left, and `error` (if
// given) names the file and the reason.
bool WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes, std::string* error = nullptr);

}  // namespace engine

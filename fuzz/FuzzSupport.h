#pragma once
// Shared pieces of the fuzz targets: a private folder per process, the input
// as a file, and a headless world with every module's components and services.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/World.h"

namespace fuzz_support {

// A folder of this process's own, removed at exit.
const std::filesystem::path& ScratchDir();
// Writes the input to a file in the scratch folder and returns its path.
std::filesystem::path WriteInput(const uint8_t* data, size_t size, const std::string& name);
// Registers every component type once; quiets the log.
void Init();
// A headless world with the game's services, its data folder a fresh one.
std::unique_ptr<engine::World> MakeWorld();
// A content folder like content/ whose FOLDER holds only the given file.
std::filesystem::path ContentWith(const std::string& folder, const std::string& file, const uint8_t* data,
                                  size_t size);

}  // namespace fuzz_support

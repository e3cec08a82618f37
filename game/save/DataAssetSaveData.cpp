/*
 * Moves each listed asset between memory and a file of its own. Saving turns the asset into JSON
 * text, wraps that text in a binary record and writes the bytes atomically; loading undoes these
 * steps with a check at each one. Enabling decides by the new-game flag whether files are loaded
 * or deleted, and disabling saves. An asset is tied to its file only by its position in
 * objectsToPersist, so reordering the list pairs old files with different assets.
 */
#include "game/save/DataAssetSaveData.h"

#include "engine/core/ContentError.h"
#include "engine/core/FileIO.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "game/save/NrbfString.h"
#include "game/save/SavedKeys.h"

namespace fs = std::filesystem;

namespace MyUtilities {

namespace {

// The asset texts are flat objects; anything nested deeper than this is not
// one, and refusing it keeps the JSON reader's recursion bounded.
constexpr int kMaxJsonDepth = 32;

// Scans once without recursing and counts brackets outside strings only. A character after a
// backslash is passed over, so an escaped quote does not end its string. Depth 32 is accepted and
// the 33rd open bracket returns true. Unbalanced text is not judged here; ReadInto leaves that to
// the JSON reader.
bool NestedTooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > kMaxJsonDepth) return true;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}

}  // namespace

void DataAssetSaveData::Fields(engine::FieldVisitor& v) {
  v("persisterName", persisterName);
  v("objectsToPersist", objectsToPersist);
}

// With persisterName "stats", position 0 gives "stats_0.save". Two components with the same
// persisterName would share their files.
fs::path DataAssetSaveData::FileOf(size_t i) const {
  return engine::Paths::DataDir() / (persisterName + "_" + std::to_string(i) + ".save");
}

// Empty entries are refused first because clearing, loading and saving all dereference the entries
// without a check.
void DataAssetSaveData::OnEnable() {
  for (size_t i = 0; i < objectsToPersist.size(); ++i)
    if (!objectsToPersist[i])
      throw engine::ContentError(gameObject().Path() + ": DataAssetSaveData.objectsToPersist[" + std::to_string(i) +
                                 "]: no asset");
  engine::PrefStore* prefs = world().GetService<engine::PrefStore>();
  if (!prefs) throw engine::ContentError(gameObject().Path() + ": DataAssetSaveData needs the preference store");
  // The key falls back to 1, so a store in which it was never written takes the clearing path
  // below.
  if (!Zandrel::keys::kNewGame.On(*prefs)) {
    LoadData();
    return;
  }
  ClearData();
  // Written after the deletion, so a run that stops in between still finds the flag on and clears
  // again.
  Zandrel::keys::kNewGame.Write(*prefs, 0);
}

void DataAssetSaveData::OnDisable() { SaveData(); }

void DataAssetSaveData::ClearData() {
  for (size_t i = 0; i < objectsToPersist.size(); ++i) {
    const fs::path file = FileOf(i);
    // The error_code overloads report failure through ec instead of throwing, so one stubborn file
    // does not stop the loop.
    std::error_code ec;
    if (fs::exists(file, ec)) {
      fs::remove(file, ec);
      if (ec) engine::Log::Warning(file.string() + ": cannot delete: " + ec.message());
    } else {
      engine::Log::Warning(objectsToPersist[i]->name() + " File not found and not deleted");
    }
  }
}

// Positions are independent: a missing or unreadable file is logged and the loop goes on to the
// next asset.
void DataAssetSaveData::LoadData() {
  for (size_t i = 0; i < objectsToPersist.size(); ++i) {
    engine::DataAsset& asset = *objectsToPersist[i];
    const fs::path file = FileOf(i);
    std::error_code ec;
    if (!fs::exists(file, ec)) {
      engine::Log::Warning(asset.name() + " File not found");
      continue;
    }
    std::string reason;
    if (ReadInto(file, asset, reason)) continue;
    // Keep the unreadable bytes for whoever looks into it; the next save
    // replaces the file with the asset's values.
    fs::path kept = file;
    // Appends to the file name, so "stats_0.save" becomes "stats_0.save.bad".
    kept += ".bad";
    // An earlier copy of the same name is overwritten, and ec decides whether the warning below
    // mentions the copy.
    fs::copy_file(file, kept, fs::copy_options::overwrite_existing, ec);
    engine::Log::Warning(file.string() + ": not read, " + reason + "; " + asset.name() + " keeps its values" +
                         (ec ? std::string() : ", the file is copied to " + kept.filename().string()));
  }
}

// The asset is untouched until the file has been read, its record parsed and its nesting checked;
// each failure fills reason for LoadData's warning.
bool DataAssetSaveData::ReadInto(const fs::path& file, engine::DataAsset& asset, std::string& reason) const {
  const std::optional<std::string> text = engine::ReadWholeFile(file);
  if (!text) {
    reason = "cannot read it";
    return false;
  }
  const NrbfStringResult parsed =
      ParseNrbfString(std::span(reinterpret_cast<const uint8_t*>(text->data()), text->size()));
  if (!parsed.ok) {
    reason = parsed.reason;
    return false;
  }
  if (NestedTooDeep(parsed.text)) {
    reason = "the text is nested too deep to be an asset";
    return false;
  }
  // A text that fails half-way must change nothing: put the values back.
  const std::string before = asset.ToJson();
  try {
    asset.FromJson(parsed.text);
  } catch (const std::exception& e) {  // ContentError, and the JSON reader's range errors
    asset.FromJson(before);
    reason = std::string("the text is not the JSON form of the asset (") + e.what() + ")";
    return false;
  }
  return true;
}

void DataAssetSaveData::SaveData() {
  for (size_t i = 0; i < objectsToPersist.size(); ++i) {
    const std::string text = objectsToPersist[i]->ToJson();
    const std::vector<uint8_t> bytes = WriteNrbfString(text);
    std::string error;
    // The view carries an explicit size because the record contains zero bytes, and it borrows
    // from bytes, which must live until the call returns.
    if (!engine::WriteFileAtomic(FileOf(i), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                 &error))
      engine::Log::Warning(error);
  }
}

}  // namespace MyUtilities

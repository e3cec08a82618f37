#pragma once
// Keeps a list of data assets across runs: each is written to a save file
// of its own when the component is disabled and read back when it is
// enabled. On the very first run ("newGame" 1) the files are deleted instead
// of read. A file that cannot be read is reported with its name and the
// reason, left where it is (a copy of its bytes goes to NAME.bad before the
// next save replaces it), and its asset keeps the values it has.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Resources.h"

namespace MyUtilities {

class DataAssetSaveData : public engine::Component {
 public:
  std::string persisterName;
  std::vector<std::shared_ptr<engine::DataAsset>> objectsToPersist;

  void ClearData();

  // The save file of list position i.
  std::filesystem::path FileOf(size_t i) const;

  void OnEnable() override;
  void OnDisable() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  void LoadData();
  void SaveData();
  // False, with the reason, when the file holds no readable asset text.
  bool ReadInto(const std::filesystem::path& file, engine::DataAsset& asset, std::string& reason) const;
};

}  // namespace MyUtilities

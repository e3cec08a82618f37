#pragma once
// Builds scene objects from JSON: scene files, level templates, and copies
// of live objects (one field declaration serves all three; a copy gives what
// writing the object out and reading it back would).
//
// An object: {"name", "tag", "layer", "active", "id",
//   "transform": {"position": [x,y,z], "rotation": [ex,ey,ez] | [x,y,z,w], "scale": [x,y,z]},
//   "template": "templates/NAME" (start from that file's object, then apply this one),
//   "components": [{"type": "Name", "enabled": bool, fields...}], "children": [...]}
// A scene file: {"objects": [object...]}. A template file: one object.
// A reference field: null; "#id"; a path of names from the file's root
// ("Goal/Target1"; "." is the root; in a scene the first name is a root);
// "/Root/Child" searches the whole world.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace engine {

class World;
struct TemplatePlan;
class SceneObject;
class Transform;

struct Template {
  std::string name;
  std::filesystem::path source;
  Json json;
};

class SceneLoader {
 public:
  explicit SceneLoader(World& world) : world_(world) {}

  void LoadScene(const std::filesystem::path& file);
  // The first copy of a template in the process is built from its JSON; later
  // ones follow what that build did (while the template's JSON and the files
  // of the templates it uses are unchanged), reading only the fields again.
  SceneObject& Instantiate(const Template& t, Transform* parent, const vec3* position = nullptr,
                           const quat* rotation = nullptr);
  // The same built from the JSON every time (slow): what Instantiate must equal.
  SceneObject& InstantiateThroughJson(const Template& t, Transform* parent);
  // Templates built from their JSON and recorded since the start (for tests).
  static long TemplatePlansMade();
  // Copies field by field what Serialize writes and the loader reads back,
  // to the same values, without the JSON in between.
  SceneObject& Copy(const SceneObject& original, Transform* parent, const vec3* position = nullptr,
                    const quat* rotation = nullptr);
  // The same copy through the written form (slow): what Copy must equal.
  SceneObject& CopyThroughJson(const SceneObject& original, Transform* parent);

  // The JSON form of a subtree, references inside it as local indexes and
  // those outside it as entries of `external`.
  static Json Serialize(const SceneObject& root, std::vector<RefBase>& external);

  static Json ReadJsonFile(const std::filesystem::path& file);
  static Template LoadTemplate(const std::filesystem::path& file);

 private:
  struct Build;
  SceneObject& Place(const Template& t, const TemplatePlan* plan, TemplatePlan* recording, Transform* parent,
                     const vec3* position, const quat* rotation);
  World& world_;
};

}  // namespace engine

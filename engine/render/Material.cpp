/*
 * Turns material names into shared materials and back, so that scene fields can store a material
 * as text. Find handles three kinds of name: live run-time materials, colours, and asset files
 * that are loaded once and kept. NameOf goes the other way and registers a material it has no
 * valid name for, which is what lets Find return that same object later. Both work on one
 * process-wide library that takes no lock.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/core/FieldIO.h"
#include "engine/core/Paths.h"
#include "engine/core/SceneLoader.h"

namespace engine {
namespace {

// files owns its materials, so they live until the process ends. runtime holds weak pointers and
// keeps nothing alive. names is keyed by bare address, so an entry can outlive its material and
// must be checked against runtime before use.
struct Library {
  std::map<std::string, MaterialHandle, std::less<>> files;
  std::map<std::string, std::weak_ptr<Material>, std::less<>> runtime;
  std::map<const Material*, std::string> names;
  long next = 1;
};

Library& Lib() {
  static Library lib;
  return lib;
}

std::filesystem::path FileOf(const std::string& name) {
  const std::string path = name.find('/') == std::string::npos ? "materials/" + name : name;
  return Paths::ContentDir() / (path + ".asset");
}

MaterialHandle LoadFile(const std::string& name, const std::filesystem::path& file) {
  if (!std::filesystem::exists(file)) throw ContentError("no material '" + name + "' (" + file.string() + ")");
  Json j = SceneLoader::ReadJsonFile(file);
  if (!j.is_object() || j.value("type", "") != "Material")
    throw ContentError(file.string() + ": not a Material asset");
  auto m = std::make_shared<Material>();
  m->SetName(file.stem().string());
  // The type tag is not among the fields that Material::Fields visits, so it is taken out before
  // the rest is read.
  j.erase("type");
  m->FromJson(j.dump());
  return m;
}

}  // namespace

TextureHandle Material::GetTexture() {
  if (texture.empty()) return nullptr;
  // The name is compared on each call because texture is a public field that can change without
  // notice.
  if (texture != textureName_) {
    textureName_ = texture;
    texture_ = Texture::Find(texture);
  }
  return texture_;
}

MaterialHandle Material::Find(std::string_view nameView) {
  auto& lib = Lib();
  const std::string name(nameView);
  if (name.rfind("runtime:", 0) == 0) {
    auto it = lib.runtime.find(name);
    if (it != lib.runtime.end())
      if (auto m = it->second.lock()) return m;
    throw ContentError("no material '" + name + "' is alive");
  }
  if (!name.empty() && name[0] == '#') {
    Color c;
    NoRefContext none;
    try {
      FieldTraits<Color>::Read(Json(name), c, none);
    } catch (const FieldError& e) {
      // Callers of Find then have one exception type to handle; FieldTraits::Read turns it back
      // into a field error.
      throw ContentError(std::string("material ") + e.what());
    }
    // Not registered: two lookups of the same colour give two separate materials, and NameOf gives
    // each its own runtime:N name.
    return std::make_shared<Material>(c);
  }
  // Keyed by file, so a different content folder (tests) loads its own.
  const auto file = FileOf(name);
  if (auto it = lib.files.find(file.string()); it != lib.files.end()) return it->second;
  auto m = LoadFile(name, file);
  lib.files.emplace(file.string(), m);
  lib.names[m.get()] = name;
  return m;
}

std::string Material::NameOf(const MaterialHandle& m) {
  auto& lib = Lib();
  if (auto it = lib.names.find(m.get()); it != lib.names.end()) {
    // A stale entry of a freed material whose address was reused.
    auto r = lib.runtime.find(it->second);
    // A name absent from runtime belongs to a file material, which is never freed, so it holds. A
    // run-time name counts only if its weak pointer still leads to m.
    if (r == lib.runtime.end() || r->second.lock() == m) return it->second;
  }
  // Sweeps out dead entries whenever the counter reaches a multiple of 256, which spreads the cost
  // over many new names.
  if (lib.next % 256 == 0) {
    for (auto it = lib.runtime.begin(); it != lib.runtime.end();) {
      if (it->second.expired()) {
        // Matched by name, not by address: a new material at the reused address has overwritten
        // the entry with its own name, and that one must stay. This comes before the erase below
        // because it still reads it->first.
        std::erase_if(lib.names, [&](auto& p) { return p.second == it->first; });
        it = lib.runtime.erase(it);
      } else {
        ++it;
      }
    }
  }
  const std::string name = "runtime:" + std::to_string(lib.next++);
  lib.runtime[name] = m;
  lib.names[m.get()] = name;
  return name;
}

void FieldTraits<MaterialHandle>::Read(const Json& j, MaterialHandle& m, FieldContext&) {
  if (j.is_null()) {
    m = nullptr;
    return;
  }
  if (!j.is_string()) FieldFail("expected a material name, got " + j.dump());
  try {
    m = Material::Find(j.get<std::string>());
  } catch (const ContentError& e) {
    FieldFail(e.what());
  }
}

Json FieldTraits<MaterialHandle>::Write(const MaterialHandle& m, FieldContext&) {
  if (!m) return nullptr;
  return Material::NameOf(m);
}

}  // namespace engine

#pragma once
// GPU copies of pictures, uploaded again when a picture's version changes.
#include <epoxy/gl.h>

#include <map>
#include <memory>

#include "engine/render/Texture.h"

namespace engine {

class GlTextureCache {
 public:
  ~GlTextureCache();
  GLuint Get(const TextureHandle& texture, long frame);
  GLuint White(long frame);
  void Sweep(long frame);

 private:
  struct Entry {
    GLuint id = 0;
    uint64_t version = 0;
    std::weak_ptr<Texture> source;
    long lastUsed = 0;
  };
  std::map<const Texture*, Entry> textures_;
  TextureHandle white_;
};

}  // namespace engine

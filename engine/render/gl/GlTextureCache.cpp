/*
 * Maps each picture to a GL texture object, made and filled on first request and refilled when the
 * picture's version moves on. Get is the way in and stamps an entry with the frame number, and
 * Sweep uses that stamp to drop what has gone unused. Entries hold pictures weakly, so the cache
 * keeps none of them alive except the white one.
 */
#include "engine/render/gl/GlTextureCache.h"

namespace engine {

GlTextureCache::~GlTextureCache() {
  for (auto& [k, e] : textures_) glDeleteTextures(1, &e.id);
}

GLuint GlTextureCache::White(long frame) {
  if (!white_) white_ = Texture::Find("White");
  return Get(white_, frame);
}

GLuint GlTextureCache::Get(const TextureHandle& t, long frame) {
  if (!t) return White(frame);
  auto it = textures_.find(t.get());
  // Keys are bare addresses, and a new picture can land where a dead one was. The weak pointer
  // then no longer matches, so the old GL object goes before its pixels could be shown for the new
  // picture.
  if (it != textures_.end() && it->second.source.lock() != t) {
    glDeleteTextures(1, &it->second.id);
    textures_.erase(it);
    it = textures_.end();
  }
  if (it == textures_.end()) it = textures_.emplace(t.get(), Entry{}).first;
  Entry& e = it->second;
  e.lastUsed = frame;
  if (e.version != t->version()) {
    if (!e.id) glGenTextures(1, &e.id);
    glBindTexture(GL_TEXTURE_2D, e.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t->pixels().data());
    // Only level 0 is uploaded, while GL's default minifying filter expects mipmaps and would
    // leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    e.version = t->version();
    e.source = t;
  }
  return e.id;
}

void GlTextureCache::Sweep(long frame) {
  for (auto it = textures_.begin(); it != textures_.end();) {
    // An entry last used in frame 100 survives through frame 700 and goes at 701; a later Get
    // uploads it afresh.
    if (it->second.source.expired() || frame - it->second.lastUsed > 600) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine

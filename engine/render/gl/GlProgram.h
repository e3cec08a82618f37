#pragma once
// A linked GL program from vertex and fragment sources written once for both
// desktop GL 3.3 core and GLES 3.0: only the #version line differs.
#include <epoxy/gl.h>

#include <string>

namespace engine {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Throws std::runtime_error with the compiler's log on failure.
  void Build(const char* name, const char* vertexBody, const char* fragmentBody, bool gles);
  GLuint id() const { return id_; }
  GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }
  void Use() const { glUseProgram(id_); }

  // The first line of every shader for the given API.
  static std::string VersionLine(bool gles);

 private:
  GLuint id_ = 0;
};

}  // namespace engine

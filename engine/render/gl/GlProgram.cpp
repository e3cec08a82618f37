/*
 * Compiles a vertex and a fragment shader behind a shared header and links them into one program.
 * Any failure leaves Build as an exception carrying the driver's log, cut to fit a 2048-byte
 * buffer.
 */
#include "engine/render/gl/GlProgram.h"

#include <stdexcept>

namespace engine {
namespace {

GLuint Compile(const char* name, GLenum kind, const std::string& source) {
  GLuint s = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    glDeleteShader(s);
    throw std::runtime_error(std::string("shader ") + name + (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                             ": " + log);
  }
  return s;
}

}  // namespace

std::string GlProgram::VersionLine(bool gles) { return gles ? "#version 300 es\n" : "#version 330 core\n"; }

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

void GlProgram::Build(const char* name, const char* vertexBody, const char* fragmentBody, bool gles) {
  // Precision statements are legal (and ignored) in desktop GLSL 3.30.
  const std::string head = VersionLine(gles) + "precision highp float;\nprecision highp int;\n";
  GLuint vs = Compile(name, GL_VERTEX_SHADER, head + vertexBody);
  GLuint fs = 0;
  try {
    // GLES 3.0 gives shadow samplers no default precision, so the fragment header must state one.
    fs = Compile(name, GL_FRAGMENT_SHADER, head + "precision highp sampler2DShadow;\n" + fragmentBody);
  } catch (...) {
    // The vertex shader has no owner yet, so it is released here before the error travels on.
    glDeleteShader(vs);
    throw;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // Attached shaders are only marked for deletion and go when the program does.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(id_, sizeof log, nullptr, log);
    // id_ still holds the failed program, which the destructor deletes.
    throw std::runtime_error(std::string("program ") + name + ": " + log);
  }
}

}  // namespace engine

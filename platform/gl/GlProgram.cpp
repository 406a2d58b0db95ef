/*
 * Builds a shader program from two sources and looks up its uniforms. build compiles both stages,
 * links them and returns the driver's log as the error if a step fails. uniform asks the driver
 * once per name and answers from its map afterwards, so it's meant for use after a successful
 * build.
 */
#include "platform/gl/GlProgram.h"

#include <vector>

#include "core/log/Log.h"

namespace openride::gl {

namespace {
Result<GLuint> compile(const char* name, GLenum type, const char* source) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed char, so an empty log still reads as an empty string.
    std::vector<char> text(static_cast<std::size_t>(len > 0 ? len : 1));
    glGetShaderInfoLog(s, len, nullptr, text.data());
    glDeleteShader(s);
    return Result<GLuint>::failure(
        "gl", log::concat("gl: shader ", name, (type == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)"), ": ", text.data()));
  }
  return s;
}
}  // namespace

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

Result<Done> GlProgram::build(const char* name, const char* vs, const char* fs) {
  Result<GLuint> vertex = compile(name, GL_VERTEX_SHADER, vs);
  Result<GLuint> fragment = compile(name, GL_FRAGMENT_SHADER, fs);
  // Both stages are compiled before this test, so the one that succeeded has to be deleted here.
  // If both failed, the vertex error is the one returned.
  if (!vertex || !fragment) {
    if (vertex) glDeleteShader(vertex.value());
    if (fragment) glDeleteShader(fragment.value());
    return vertex ? fragment.error() : vertex.error();
  }
  const GLuint v = vertex.value();
  const GLuint f = fragment.value();
  id_ = glCreateProgram();
  glAttachShader(id_, v);
  glAttachShader(id_, f);
  glLinkProgram(id_);
  // Attached shaders are only marked for deletion and go when the program does.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char text[1024] = {};
    glGetProgramInfoLog(id_, sizeof text, nullptr, text);
    return Result<Done>::failure("gl", log::concat("gl: program ", name, ": ", text));
  }
  return Result<Done>::success();
}

GLint GlProgram::uniform(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  GLint loc = glGetUniformLocation(id_, name);
  // A name the program doesn't use is stored as -1, which glUniform calls ignore.
  uniforms_[name] = loc;
  return loc;
}

}  // namespace openride::gl

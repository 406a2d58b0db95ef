#pragma once
// A linked shader program and its uniforms by name.
#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

#include "core/time/Result.h"

namespace openride::gl {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  /// Compiles and links; on failure logs the driver's message and returns false.
  /// Compiles and links; the driver's compile or link log names what is wrong when it fails.
  Result<Done> build(const char* name, const char* vertexSource, const char* fragmentSource);
  void use() const { glUseProgram(id_); }
  GLint uniform(const char* name);
  GLuint id() const { return id_; }

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace openride::gl

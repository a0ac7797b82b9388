// A linked GLSL program from vertex and fragment sources written in the subset that both
// desktop OpenGL 3.3 core ("#version 330 core") and OpenGL ES 3.0 ("#version 300 es") accept:
// the version line and default precisions are prepended here, so the sources carry neither.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace engine::render {

// The version line (and precision lines) for the context in use: ES when the context is
// OpenGL ES, else desktop 3.3 core.
std::string ShaderPreamble(bool fragment);

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links; false with the compiler's log in `error` when either stage fails.
    bool Build(const char* name, const std::string& vertexSource, const std::string& fragmentSource, std::string& error);
    GLuint id() const { return program_; }
    void Use() const { glUseProgram(program_); }
    // The uniform's location (-1 when the program has none of that name; setting -1 is a no-op).
    GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }

private:
    GLuint program_ = 0;
};

}  // namespace engine::render

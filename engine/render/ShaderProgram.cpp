/*
 * Puts the context's version line before both sources, compiles and links them, and takes over the
 * new program only once linking has worked. A failed Build() therefore leaves an earlier program
 * in place and usable. Uniform locations belong to one program, so look them up again after a
 * successful rebuild.
 */
#include "engine/render/ShaderProgram.h"

#include <vector>

namespace engine::render {
namespace {

bool Compile(GLenum stage, const std::string& source, GLuint& shader, std::string& log) {
    shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL's length includes the terminating zero; keeping at least one zeroed byte makes a missing
    // log read as an empty string.
    std::vector<char> text_(static_cast<std::size_t>(length > 1 ? length : 1));
    glGetShaderInfoLog(shader, length, nullptr, text_.data());
    log = text_.data();
    return false;
}

}  // namespace

std::string ShaderPreamble(bool fragment) {
    if (!epoxy_is_desktop_gl()) {
        std::string s = "#version 300 es\nprecision highp float;\n";
        // ES has no default precision for sampler2DShadow, so a fragment shader declaring one
        // would not compile without this.
        if (fragment) s += "precision highp sampler2DShadow;\n";
        return s;
    }
    return "#version 330 core\n";
}

ShaderProgram::~ShaderProgram() {
    if (program_) glDeleteProgram(program_);
}

bool ShaderProgram::Build(const char* name, const std::string& vertexSource, const std::string& fragmentSource,
                          std::string& error) {
    GLuint vs = 0, fs = 0;
    std::string log;
    if (!Compile(GL_VERTEX_SHADER, ShaderPreamble(false) + vertexSource, vs, log)) {
        error = std::string(name) + " vertex shader: " + log;
        // Compile() hands the shader object over even on failure, so it is deleted here.
        glDeleteShader(vs);
        return false;
    }
    if (!Compile(GL_FRAGMENT_SHADER, ShaderPreamble(true) + fragmentSource, fs, log)) {
        error = std::string(name) + " fragment shader: " + log;
        glDeleteShader(vs);
        glDeleteShader(fs);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked by this and go when the program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[2048] = "";
        glGetProgramInfoLog(program, sizeof text, nullptr, text);
        error = std::string(name) + " link: " + text;
        glDeleteProgram(program);
        return false;
    }
    if (program_) glDeleteProgram(program_);
    program_ = program;
    return true;
}

}  // namespace engine::render

/*
 * Turns a vertex and a fragment source into a linked GL program and records what a renderer needs
 * to feed it. Build compiles both stages, links them, ties the uniform blocks to their fixed
 * binding points, then lists the loose uniforms by property id and gives each sampler a texture
 * unit. On failure it deletes the GL objects it made and returns null with the log in the error
 * string.
 */
#include "engine/render/ShaderProgram.h"

#include "engine/render/Gl.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/ShaderProperty.h"

namespace engine {
namespace {

// Returns 0 on failure, a name GL never gives to a shader. The buffer holds at least one zero
// byte, so an empty log still reads as an empty string.
GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    error = std::string(stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + log.c_str();
    glDeleteShader(shader);
    return 0;
}

bool IsSampler(GLenum type) { return type == GL_SAMPLER_2D || type == GL_SAMPLER_2D_SHADOW || type == GL_SAMPLER_3D; }

}  // namespace

std::unique_ptr<ShaderProgram> ShaderProgram::Build(const std::string& vertex, const std::string& fragment, std::string& error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return nullptr;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return nullptr;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it when the program goes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        error = std::string("link: ") + log.c_str();
        glDeleteProgram(program);
        return nullptr;
    }

    std::unique_ptr<ShaderProgram> result(new ShaderProgram());
    result->m_Program = program;
    // GLES 3.0 has no binding qualifier for blocks: bind the frame block here.
    const GLuint block = glGetUniformBlockIndex(program, ShaderLibrary::kFrameBlockName);
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(program, block, ShaderLibrary::kFrameBlockBinding);
    // The light block exists only in object programs, so an invalid index is normal here and no
    // error.
    const GLuint lights = glGetUniformBlockIndex(program, ShaderLibrary::kLightBlockName);
    if (lights != GL_INVALID_INDEX) glUniformBlockBinding(program, lights, ShaderLibrary::kLightBlockBinding);

    // glUniform1i writes to the current program, so it must be in use before the samplers get
    // their units.
    glUseProgram(program);
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    int unit = 0;
    for (GLint i = 0; i < count; ++i) {
        char name[128];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
        const GLint location = glGetUniformLocation(program, name);
        if (location < 0) continue;  // a member of a uniform block
        Uniform u{ShaderProperty::Id(name), location, type, -1};
        if (IsSampler(type)) {
            // Units follow the order in which GL lists the uniforms, which may differ between
            // drivers, so callers must read Uniform::unit and not assume a number.
            u.unit = unit++;
            glUniform1i(location, u.unit);
        }
        result->m_Uniforms.push_back(u);
    }
    glUseProgram(0);
    return result;
}

ShaderProgram::~ShaderProgram() {
    if (m_Program) glDeleteProgram(m_Program);
}

}  // namespace engine

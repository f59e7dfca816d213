#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// A linked GL program with its uniforms indexed by shader property id. Needs a current context;
/// deletes its program when destroyed (the renderer destroys programs before its context).
class ShaderProgram {
public:
    struct Uniform {
        int propertyId;
        int location;
        std::uint32_t type;  // GL type enum
        /// Texture unit for samplers, else -1.
        int unit;
    };

    /// Null when compiling or linking fails; the GL log goes to `error`.
    static std::unique_ptr<ShaderProgram> Build(const std::string& vertex, const std::string& fragment, std::string& error);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    std::uint32_t Name() const { return m_Program; }
    /// Uniforms outside the frame block, samplers included.
    const std::vector<Uniform>& Uniforms() const { return m_Uniforms; }

private:
    ShaderProgram() = default;
    std::uint32_t m_Program = 0;
    std::vector<Uniform> m_Uniforms;
};

}  // namespace engine

/*
 * Builds immutable shader descriptions, each with its own id, and hands out the built-in ones. No
 * GL call happens here: a shader only carries its source, geometry and any further passes. Each
 * built-in is created on the first call of its accessor, and later calls return the same pointer.
 */
#include "engine/render/Shader.h"

#include "engine/render/ShaderLibrary.h"

namespace engine {
namespace {

// Counts up from 1 and is never reused, so a program cached under a destroyed shader's id cannot
// be mistaken for a new shader's.
std::uint64_t g_NextShaderId = 1;

// Built-ins live for the whole process; never destroyed so no static order question arises.
const std::shared_ptr<const Shader>& BuiltIn(const char* name, Shader::Geometry geometry, const char* source) {
    auto* shader = new std::shared_ptr<const Shader>(Shader::Create(name, geometry, source));
    return *shader;
}

}  // namespace

Shader::Shader(std::string name, Geometry geometry, std::string fragmentSource)
    : m_Name(std::move(name)), m_Geometry(geometry), m_FragmentSource(std::move(fragmentSource)), m_Id(g_NextShaderId++) {}

std::shared_ptr<const Shader> Shader::CreatePasses(std::string name, Geometry geometry, std::vector<std::string> passSources) {
    // An empty list becomes one pass with an empty source, so front() below is valid.
    if (passSources.empty()) passSources.emplace_back();
    // Held as non-const here so that its passes can be added; callers receive it as const.
    auto first = std::make_shared<Shader>(name, geometry, std::move(passSources.front()));
    for (std::size_t i = 1; i < passSources.size(); ++i)
        first->m_Passes.push_back(Create(name + " pass " + std::to_string(i), geometry, std::move(passSources[i])));
    return first;
}

const Shader& Shader::Pass(int index) const {
    // Pass 0 is this object, so m_Passes is shifted by one: with three passes, Pass(2) reads
    // m_Passes[1], while Pass(3) and Pass(-1) return this shader.
    if (index <= 0 || index > static_cast<int>(m_Passes.size())) return *this;
    return *m_Passes[static_cast<std::size_t>(index - 1)];
}

const std::shared_ptr<const Shader>& Shader::Lit() {
    // The function-local static makes BuiltIn run once, which keeps its deliberate allocation to
    // one per built-in.
    static const auto& s = BuiltIn("Lit", Geometry::Object, ShaderLibrary::LitFragment());
    return s;
}

const std::shared_ptr<const Shader>& Shader::Unlit() {
    static const auto& s = BuiltIn("Unlit", Geometry::Object, ShaderLibrary::UnlitFragment());
    return s;
}

const std::shared_ptr<const Shader>& Shader::Text() {
    static const auto& s = BuiltIn("Text", Geometry::Object, ShaderLibrary::TextFragment());
    return s;
}

const std::shared_ptr<const Shader>& Shader::Particle() {
    static const auto& s = BuiltIn("Particle", Geometry::Object, ShaderLibrary::ParticleFragment());
    return s;
}

const std::shared_ptr<const Shader>& Shader::Copy() {
    static const auto& s = BuiltIn("Copy", Geometry::FullScreen, ShaderLibrary::CopyFragment());
    return s;
}

}  // namespace engine

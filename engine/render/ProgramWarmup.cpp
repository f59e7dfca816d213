#include "engine/render/ProgramWarmup.h"

#include "engine/core/HashMix.h"
#include "engine/core/Scene.h"
#include "engine/render/DrawVariants.h"
#include "engine/render/Drawable.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ShaderKeyword.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture.h"

#include <bit>
#include <unordered_set>

namespace engine {
namespace {

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) { return HashMix(h, v); }

/// Equal for materials the driver builds the same code for: colours and other values aside.
std::uint64_t CompiledState(const Material& m) {
    std::uint64_t h = Mix(0, m.GetShader()->Id());
    h = Mix(h, m.KeywordMask());
    h = Mix(h, static_cast<std::uint64_t>(m.GetBlendMode()) | static_cast<std::uint64_t>(m.DepthTest()) << 8 |
                   static_cast<std::uint64_t>(m.DepthWrite()) << 9);
    for (const Material::Property& p : m.Properties())
        if (p.type == Material::PropertyType::Texture)
            h = Mix(Mix(h, static_cast<std::uint64_t>(p.id)), reinterpret_cast<std::uintptr_t>(p.texture.get()));
    return h;
}

}  // namespace

ProgramWarmup::ProgramWarmup() = default;

ProgramWarmup::~ProgramWarmup() = default;

void ProgramWarmup::Add(const Material& material, bool perVertex) {
    const auto [it, added] = m_Index.emplace(CompiledState(material), m_Entries.size());
    if (added) m_Entries.push_back({&material, perVertex});
    else m_Entries[it->second].perVertex |= perVertex;
}

std::span<const std::size_t> ProgramWarmup::SwitchedForms(const Material& material) const {
    const auto found = m_Switched.find(CompiledState(material));
    if (found == m_Switched.end()) return {};
    return found->second;
}

void ProgramWarmup::Collect(std::span<Scene* const> scenes) {
    m_Entries.clear();
    m_Index.clear();
    m_Owned.clear();
    m_Switched.clear();
    m_UiTextures.Clear();
    m_UiTextures.AddQuad({0, 0}, {4, 4}, {0, 0}, {1, 1}, glm::vec4(1.0f), nullptr);
    std::unordered_set<std::uint32_t> kinds;
    for (const Texture* texture : Texture::Live())
        if (texture->Width() > 0 && texture->Height() > 0 && kinds.insert(DrawVariants::TextureKind(*texture)).second)
            m_UiTextures.AddQuad({0, 0}, {4, 4}, {0, 0}, {1, 1}, glm::vec4(1.0f), texture);
    // What objects made later start from, whatever the scenes hold now.
    m_Owned = {std::make_shared<Material>(), ParticleSystem::DefaultMaterial(), TextMesh::DefaultMaterial()};
    for (const auto& material : m_Owned) Add(*material, false);

    std::vector<Drawable*> drawables;
    std::vector<DrawItem> items;
    for (Scene* scene : scenes) {
        if (!scene) continue;
        drawables.clear();
        scene->FindObjectsOfType(drawables, true);
        for (Drawable* drawable : drawables) {
            // These two draw nothing while empty, but their material is known.
            if (auto* particles = dynamic_cast<ParticleSystem*>(drawable)) {
                Add(particles->GetMaterial(), false);
                continue;
            }
            if (auto* text = dynamic_cast<TextMesh*>(drawable)) {
                Add(text->GetMaterial(), false);
                continue;
            }
            items.clear();
            drawable->CollectDrawItems(items);
            for (const DrawItem& item : items)
                if (item.material) Add(*item.material, item.mesh && item.mesh->LowDetail());
        }
    }

    // A keyword the scenes' materials of a shader use both on and off may be switched on any of
    // them (the game lights and darkens emission): each material also with it switched.
    std::unordered_map<std::uint64_t, std::uint64_t> everOn;
    std::unordered_map<std::uint64_t, std::uint64_t> everOff;
    for (const Entry& e : m_Entries) {
        everOn[e.material->GetShader()->Id()] |= e.material->KeywordMask();
        everOff[e.material->GetShader()->Id()] |= ~e.material->KeywordMask();
    }
    const std::size_t found = m_Entries.size();
    for (std::size_t i = 0; i < found; ++i) {
        const Entry e = m_Entries[i];
        const std::uint64_t shader = e.material->GetShader()->Id();
        for (std::uint64_t switchable = everOn[shader] & everOff[shader]; switchable; switchable &= switchable - 1) {
            const int bit = std::countr_zero(switchable);
            auto variant = e.material->Clone();
            variant->SetKeyword(ShaderKeyword::Name(bit), (e.material->KeywordMask() >> bit & 1u) == 0);
            // A material of the scene may already compile the same: it is then also drawn the way
            // this one may be (lit per vertex on a stand-in, say).
            const bool known = m_Index.count(CompiledState(*variant)) > 0;
            if (!known) m_Owned.push_back(variant);
            Add(*variant, e.perVertex);
            m_Switched[CompiledState(*e.material)].push_back(m_Index.at(CompiledState(*variant)));
        }
    }
}

}  // namespace engine

#pragma once

#include "engine/render/OverlayList.h"

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace engine {

class Material;
class Scene;

/// The materials a warm-up draws so that none is drawn for the first time later in a scene's life
/// (see Renderer::Prewarm): every material of the loaded scenes' drawables, on active objects or
/// not (a particle system or a lamp switched on later), the materials the engine gives objects
/// built later from templates (particles, 3D text, the lit default), and each of them with any
/// keyword switched that the scenes' materials of its shader use both on and off (a lamp's
/// emission switched on at a night's end). The light-count variants are the renderer's business.
/// For the UI, which may show any texture at any time, one texture of each kind alive.
class ProgramWarmup {
public:
    struct Entry {
        const Material* material = nullptr;
        /// Also drawn on far stand-ins, lit per vertex.
        bool perVertex = false;
    };

    ProgramWarmup();
    ~ProgramWarmup();
    ProgramWarmup(const ProgramWarmup&) = delete;
    ProgramWarmup& operator=(const ProgramWarmup&) = delete;

    /// Gathers from `scenes` (replacing what an earlier call gathered). Entries point into the
    /// scenes' materials and into this object's own: use them before the scenes change.
    void Collect(std::span<Scene* const> scenes);
    /// One per distinct shader, keyword set, blending, depth state and set of textures.
    const std::vector<Entry>& Entries() const { return m_Entries; }
    /// A small quad of each kind of texture alive (format, filtering, wrapping, sides of a power
    /// of two or not), and one of plain colour, to be drawn as UI: the driver compiles the UI's
    /// program for each kind it is drawn with, and a panel shown later brings its images along.
    const OverlayList& UiTextures() const { return m_UiTextures; }
    /// Entries that compile as `material` does with one switchable keyword switched: the forms the
    /// game may switch it to (empty when it has none). A heavy batch of the view is warmed in these
    /// too, with its own light count.
    std::span<const std::size_t> SwitchedForms(const Material& material) const;

private:
    void Add(const Material& material, bool perVertex);

    std::vector<Entry> m_Entries;
    std::unordered_map<std::uint64_t, std::size_t> m_Index;
    std::vector<std::shared_ptr<Material>> m_Owned;
    /// By the compiled state of a material, the entries of its switched forms.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> m_Switched;
    OverlayList m_UiTextures;
};

}  // namespace engine

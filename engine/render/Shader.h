#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// A shader as materials name it: a fragment source and the engine vertex stage it follows.
/// The engine compiles one GL program per set of enabled keywords (and per light count, see
/// ProgramKey), on first use or in the renderer's warm-up when a scene loads, with either the
/// desktop GL 3.3 or the GLES 3.0 version header; sources must keep to what both accept.
///
/// What a fragment source may use (declared by the engine before it):
///  - every stage: the frame block (nc_View, nc_Projection, nc_ViewProjection,
///    nc_InverseViewProjection, nc_CameraPosition, nc_CameraRight/Up/Forward, nc_ScreenSize
///    (xy pixels, zw their inverse), nc_Time (x game seconds, y frame delta, z real seconds),
///    ambient, fog and sky colours), `out vec4 o_Color`, and a #define per enabled keyword;
///  - Geometry::Object: inputs v_WorldPos, v_Normal (not normalised), v_Uv, v_Color (vertex colour
///    times the instance's _BaseColor), v_Emission (the instance's _EmissionColor), and the helpers
///    `vec3 nc_Lighting(vec3 worldPos, vec3 normal)` (ambient plus every light, unshadowed, in
///    linear units), `vec3 nc_DisplayToLinear(vec3)` and `vec3 nc_LinearToDisplay(vec3)` (the
///    display transform: authored colours to linear, and lit linear colour back to the screen
///    through a soft shoulder; Lit shades albedo x light between the two) and
///    `vec3 nc_ApplyFog(vec3 colour, vec3 worldPos)` (on screen colours);
///  - Geometry::FullScreen: input v_Uv (0..1 over the target, origin bottom left).
/// Material properties are plain uniforms of the same name (`uniform float _Strength;`,
/// `uniform sampler2D _MaskSoildColor;`); a sampler no material sets reads the global texture of
/// that name, else white.
class Shader {
public:
    enum class Geometry { Object, FullScreen };

    Shader(std::string name, Geometry geometry, std::string fragmentSource);
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    static std::shared_ptr<const Shader> Create(std::string name, Geometry geometry, std::string fragmentSource) {
        return std::make_shared<const Shader>(std::move(name), geometry, std::move(fragmentSource));
    }
    /// A shader of several passes, one fragment source each, of which a full-screen draw or blit
    /// names one (CommandBuffer); the shader returned is pass 0 and the one materials hold, and
    /// each pass is a program of its own. At least one source.
    static std::shared_ptr<const Shader> CreatePasses(std::string name, Geometry geometry, std::vector<std::string> passSources);

    const std::string& Name() const { return m_Name; }
    Geometry GetGeometry() const { return m_Geometry; }
    const std::string& FragmentSource() const { return m_FragmentSource; }
    /// Unique for the life of the process; programs are cached under it.
    std::uint64_t Id() const { return m_Id; }
    int PassCount() const { return 1 + static_cast<int>(m_Passes.size()); }
    /// Pass `index`: this shader for 0, and for an index it does not have (drawn as pass 0).
    const Shader& Pass(int index) const;

    /// Diffuse lighting, fog, "_EMISSION" adds _EmissionColor, "_BASEMAP" multiplies _BaseMap.
    static const std::shared_ptr<const Shader>& Lit();
    /// _BaseColor (and "_BASEMAP") with fog; no lighting.
    static const std::shared_ptr<const Shader>& Unlit();
    /// Glyph coverage from _MainTex (an Alpha8 atlas) times the colour.
    static const std::shared_ptr<const Shader>& Text();
    /// Camera-facing soft discs (keyword "_BILLBOARD" is set by the particle system), or
    /// _MainTex when "_BASEMAP".
    static const std::shared_ptr<const Shader>& Particle();
    /// Copies _MainTex to the target: blits without an effect.
    static const std::shared_ptr<const Shader>& Copy();

private:
    std::string m_Name;
    Geometry m_Geometry;
    std::string m_FragmentSource;
    std::uint64_t m_Id;
    /// Passes 1 and on.
    std::vector<std::shared_ptr<const Shader>> m_Passes;
};

}  // namespace engine

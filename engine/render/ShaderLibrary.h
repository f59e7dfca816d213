#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

/// The GLSL the engine writes around every shader: version headers, the frame block, the vertex
/// stages and the built-in fragment bodies. One source per stage; only the first lines differ
/// between desktop GL 3.3 and GLES 3.0.
class ShaderLibrary {
public:
    enum class Dialect { Desktop330, Es300 };
    enum class Stage { Vertex, Fragment };
    /// Which engine vertex stage (and matching fragment prelude) a source is wrapped in.
    enum class Frame { Object, FullScreen, Sky, Stars, Overlay };

    static constexpr int kMaxLights = 16;
    /// Vertex attribute locations shared by every object program and the mesh layout.
    static constexpr int kAttribPosition = 0;
    static constexpr int kAttribNormal = 1;
    static constexpr int kAttribUv = 2;
    static constexpr int kAttribColor = 3;
    static constexpr int kAttribInstanceModel = 4;  // four vec4 columns: 4..7
    static constexpr int kAttribInstanceColor = 8;
    static constexpr int kAttribInstanceEmission = 9;
    static constexpr const char* kFrameBlockName = "NcFrame";
    static constexpr const char* kLightBlockName = "NcLights";
    static constexpr int kFrameBlockBinding = 0;
    static constexpr int kLightBlockBinding = 1;

    /// The complete source of one stage: header, keyword defines, engine prelude, then `body`
    /// (the fragment body of a shader; ignored for vertex stages, which are the engine's).
    /// `lightCount` lights are evaluated by nc_Lighting (padded ones have no colour). With
    /// `vertexLighting` (object frames) they are summed per vertex and nc_Lighting returns the
    /// interpolated sum: for objects a few pixels across, where it looks the same and costs a
    /// fraction; such bodies must use nc_Lighting, not the light arrays. Without it,
    /// `vertexLightCount` dim lights at the start of the block are summed per vertex and the
    /// `lightCount` after them per pixel (bodies must use nc_Lighting then too): a dim light's
    /// change across a triangle is a level or two of a pixel, and it costs a few vertices instead
    /// of every pixel. A negative `lightCount` (object frames) composes the generic variant: both
    /// counts come from the light block's nc_LightCount at run time, so one program serves every
    /// light count (ProgramKey::kAnyLights); its bodies must use nc_Lighting.
    static std::string Compose(Dialect dialect, Stage stage, Frame frame, std::uint64_t keywordMask, std::string_view body,
                               int lightCount = 0, bool vertexLighting = false, int vertexLightCount = 0);
    /// Light counts are rounded up to a few variants (0-4, 6, 8, 12, 16) so lights coming and
    /// going rarely compile a new program.
    static int LightCountVariant(int lights);

    static const char* LitFragment();
    static const char* UnlitFragment();
    static const char* TextFragment();
    static const char* ParticleFragment();
    static const char* CopyFragment();
    static const char* SkyFragment();
    static const char* StarsFragment();
    static const char* OverlayFragment();
};

}  // namespace engine

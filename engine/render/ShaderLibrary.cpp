/*
 * Builds the GLSL source of one shader stage by joining string pieces, and holds the built-in
 * fragment bodies that go at the end of it. Compose first turns the keyword mask and light counts
 * into defines, then appends the uniform blocks, the lighting code and the engine's vertex stage
 * or fragment prelude, which test those defines. Both stages of a program must be composed with
 * the same frame, keywords and light arguments, because the defines decide which varyings each
 * side declares. Nothing here touches GL or keeps state; the result is plain text.
 */
#include "engine/render/ShaderLibrary.h"

#include "engine/render/ShaderKeyword.h"

#include <algorithm>
#include <string>

namespace engine {
namespace {

// GLSL wants #version ahead of every other directive, so Compose starts its string with one of
// these two headers.
constexpr const char* kDesktopHeader = "#version 330 core\n";
// GLSL ES gives fragment shaders no default float precision, so without the highp line no fragment
// body here would compile on ES.
constexpr const char* kEsHeader =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision mediump sampler2D;\n";

// std140. Lights (NcLights), all in one form: position.xyz is the position (w = 1), or for directional
// lights the direction towards the light (w = 0); direction.xyz points from the lit point back
// to the light's axis test (minus the light's forward), direction.w is 1 / range^2 (0: no
// falloff); colour is premultiplied by intensity; spot.x is the cosine of the outer half-angle
// and spot.y 1 / (cos inner - cos outer) (-2 and 1 for lights without a cone).
constexpr const char* kFrameBlock = R"(
layout(std140) uniform NcFrame {
    mat4 nc_View;
    mat4 nc_Projection;
    mat4 nc_ViewProjection;
    mat4 nc_InverseViewProjection;
    vec4 nc_CameraPosition;
    vec4 nc_CameraRight;
    vec4 nc_CameraUp;
    vec4 nc_CameraForward;
    vec4 nc_ScreenSize;
    vec4 nc_Time;
    vec4 nc_AmbientSky;
    vec4 nc_AmbientGround;
    vec4 nc_FogColor;
    vec4 nc_FogParams;
    vec4 nc_SkyTop;
    vec4 nc_SkyHorizon;
};
)";

// The lights reaching one batch: a range of a per-camera buffer, bound per draw. nc_LightCount.x
// is how many dim lights open the block, nc_LightCount.y how many lights follow them; only the
// generic variants read it (the others have their counts compiled in).
constexpr const char* kLightBlock = R"(
layout(std140) uniform NcLights {
    vec4 nc_LightPosition[16];
    vec4 nc_LightDirection[16];
    vec4 nc_LightColor[16];
    vec4 nc_LightSpot[16];
    ivec4 nc_LightCount;
};
)";

// The lights' sum at a point, shared by per-pixel shading and by the per-vertex shading of far
// stand-ins. The block's first NC_VERTEX_LIGHT_COUNT lights (dim ones, see Compose) are summed per
// vertex (NC_DIM_LIGHTS_PER_VERTEX); nc_LightSum takes the NC_LIGHT_COUNT after them. Both counts
// are constants of the variant, or (generic variants) read from the light block.
constexpr const char* kLightingFunction = R"(
vec3 nc_LightFrom(int i, vec3 p, vec3 n) {
    vec4 lp = nc_LightPosition[i];
    vec4 ld = nc_LightDirection[i];
    vec4 spot = nc_LightSpot[i];
    vec3 d = lp.xyz - p * lp.w;
    float d2 = max(dot(d, d), 1e-6);
    vec3 l = d * inversesqrt(d2);
    // Smooth to zero at the range, with the classic 1 / (1 + 25 (d / range)^2) falloff.
    float r = d2 * ld.w;
    float window = clamp(1.0 - r * r, 0.0, 1.0);
    float atten = window * window / (1.0 + 25.0 * r);
    atten *= clamp((dot(l, ld.xyz) - spot.x) * spot.y, 0.0, 1.0);
    return nc_LightColor[i].rgb * (atten * max(dot(n, l), 0.0));
}
vec3 nc_LightSum(vec3 p, vec3 normal) {
    vec3 n = normalize(normal);
    vec3 light = mix(nc_AmbientGround.rgb, nc_AmbientSky.rgb, n.y * 0.5 + 0.5);
    // One branch-free formula for every type. The count is a constant of the variant (the lights
    // reaching this batch, padded with dark ones), so the loop unrolls and every index is fixed;
    // the generic variant loops as often as the block says.
    for (int i = NC_VERTEX_LIGHT_COUNT; i < NC_VERTEX_LIGHT_COUNT + NC_LIGHT_COUNT; ++i) light += nc_LightFrom(i, p, n);
    return light;
}
#ifdef NC_DIM_LIGHTS_PER_VERTEX
vec3 nc_VertexLightSum(vec3 p, vec3 normal) {
    vec3 n = normalize(normal);
    vec3 light = vec3(0.0);
    for (int i = 0; i < NC_VERTEX_LIGHT_COUNT; ++i) light += nc_LightFrom(i, p, n);
    return light;
}
#endif
)";

// The attribute locations must agree with the kAttrib constants in the header, which the mesh
// layout shares. Dividing the normal by the squared scale and then multiplying by the matrix
// leaves a net division by the scale: with a scale of 2 on x, n.x is divided by 4 and multiplied
// by 2, so it ends up halved. The result is not unit length; the light sums normalise it. With
// either per-vertex define set, the lighting functions must already stand above this text.
constexpr const char* kObjectVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_Uv;
layout(location = 3) in vec4 a_Color;
layout(location = 4) in vec4 i_Model0;
layout(location = 5) in vec4 i_Model1;
layout(location = 6) in vec4 i_Model2;
layout(location = 7) in vec4 i_Model3;
layout(location = 8) in vec4 i_Color;
layout(location = 9) in vec4 i_Emission;
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_Uv;
out vec4 v_Color;
out vec4 v_Emission;
#ifdef NC_VERTEX_LIGHTING
out vec3 v_Lit;
#endif
#ifdef NC_DIM_LIGHTS_PER_VERTEX
out vec3 v_DimLit;
#endif
void main() {
    mat4 model = mat4(i_Model0, i_Model1, i_Model2, i_Model3);
#ifdef _BILLBOARD
    // The quad turns to the camera; the instance matrix gives centre and size only.
    vec2 size = vec2(length(model[0].xyz), length(model[1].xyz));
    vec3 world = model[3].xyz + nc_CameraRight.xyz * (a_Position.x * size.x) + nc_CameraUp.xyz * (a_Position.y * size.y);
    v_Normal = -nc_CameraForward.xyz;
#else
    vec3 world = (model * vec4(a_Position, 1.0)).xyz;
    // Inverse transpose of rotation times scale, without an inverse.
    vec3 scale2 = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz), dot(model[2].xyz, model[2].xyz));
    v_Normal = mat3(model) * (a_Normal / max(scale2, vec3(1e-12)));
#endif
    v_WorldPos = world;
    v_Uv = a_Uv;
    v_Color = a_Color * i_Color;
    v_Emission = i_Emission;
#ifdef NC_VERTEX_LIGHTING
    v_Lit = nc_LightSum(world, v_Normal);
#endif
#ifdef NC_DIM_LIGHTS_PER_VERTEX
    v_DimLit = nc_VertexLightSum(world, v_Normal);
#endif
    gl_Position = nc_ViewProjection * vec4(world, 1.0);
}
)";

// Hides from the bodies where the light was summed: they call nc_Lighting, and the defines pick
// the version. The shoulder turns a linear 1.0 into 0.8 + 0.2 * (1 - 1/e), about 0.93, before the
// square root. In nc_ApplyFog, f is the share of the surface colour that survives. The factor
// 1.442695 is 1 / ln 2, which makes exp2 behave as exp: with density 0.02 at distance 100, mode 2
// keeps e^-2 (about 0.14) and mode 3 keeps e^-4 (about 0.02).
constexpr const char* kObjectFragmentPrelude = R"(
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_Uv;
in vec4 v_Color;
in vec4 v_Emission;
out vec4 o_Color;

#ifdef NC_VERTEX_LIGHTING
in vec3 v_Lit;
vec3 nc_Lighting(vec3 p, vec3 normal) { return v_Lit; }
#elif defined(NC_DIM_LIGHTS_PER_VERTEX)
in vec3 v_DimLit;
vec3 nc_Lighting(vec3 p, vec3 normal) { return nc_LightSum(p, normal) + v_DimLit; }
#else
vec3 nc_Lighting(vec3 p, vec3 normal) { return nc_LightSum(p, normal); }
#endif

// The display transform of lit surfaces: colours are authored as they should look (sRGB), light
// adds up in linear units, and the sum comes back to the screen's curve through a shoulder that
// leaves everything below 0.8 alone and rolls brighter light off towards white instead of clipping.
// Shading in linear lifts the dim end the way the eye expects (a surface lit a tenth as much reads
// about a third as bright, not a tenth). The screen's curve is taken as a gamma of 2 (a square and
// a square root: within a few levels of sRGB where the night lives, and cheap on a CPU rasteriser).
vec3 nc_DisplayToLinear(vec3 c) { return c * c; }
vec3 nc_LinearToDisplay(vec3 x) {
    const float knee = 0.8;
    vec3 over = max(x - knee, 0.0);
    vec3 rolled = min(x, vec3(knee)) + (1.0 - knee) * (1.0 - exp(-over / (1.0 - knee)));
    return sqrt(rolled);
}

vec3 nc_ApplyFog(vec3 colour, vec3 p) {
    float mode = nc_FogColor.a;
    if (mode < 0.5) return colour;
    float d = length(p - nc_CameraPosition.xyz);
    float f;
    if (mode < 1.5) {
        f = clamp((nc_FogParams.z - d) * nc_FogParams.w, 0.0, 1.0);
    } else if (mode < 2.5) {
        f = exp2(-nc_FogParams.x * d * 1.442695);
    } else {
        float x = nc_FogParams.x * d;
        f = exp2(-x * x * 1.442695);
    }
    return mix(nc_FogColor.rgb, colour, f);
}
)";

// One triangle covering the target; no vertex buffer.
constexpr const char* kFullScreenVertex = R"(
out vec2 v_Uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_Uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

// The vertex stage above yields the corners (0,0), (2,0) and (0,2), so v_Uv runs from 0 to 1
// across the visible part and the rest is clipped.
constexpr const char* kFullScreenFragmentPrelude = R"(
in vec2 v_Uv;
out vec4 o_Color;
)";

// The sky is a dome of directions at infinity, coloured per vertex (the rings are dense near the
// horizon where the colour changes fastest), drawn on the far plane behind everything.
constexpr const char* kSkyVertex = R"(
layout(location = 0) in vec3 a_Direction;
out vec3 v_Sky;
void main() {
    float y = a_Direction.y;
    vec3 sky = mix(nc_SkyHorizon.rgb, nc_SkyTop.rgb, sqrt(clamp(y, 0.0, 1.0)));
    // Below the horizon the sky is the horizon, darkened: the yard's walls hide it anyway.
    sky *= y < 0.0 ? clamp(1.0 + y * 2.0, 0.4, 1.0) : 1.0;
    // With fog the horizon melts into it, so far objects fade into the sky, not into a band.
    if (nc_FogColor.a > 0.5) sky = mix(nc_FogColor.rgb, sky, smoothstep(0.0, 0.3, y));
    v_Sky = sky;
    vec4 clip = nc_Projection * vec4(mat3(nc_View) * a_Direction, 0.0);
    clip.z = clip.w;
    gl_Position = clip;
}
)";

// The names and types of the inputs must match the outputs of the vertex stage it is paired with,
// or the program does not link. The same holds for the other preludes.
constexpr const char* kSkyFragmentPrelude = R"(
in vec3 v_Sky;
out vec4 o_Color;
)";

// Stars are directions at infinity, drawn on the far plane behind everything.
constexpr const char* kStarsVertex = R"(
layout(location = 0) in vec4 a_Star;  // xyz direction, w brightness 0..1
uniform float u_PointScale;
uniform float u_StarBrightness;
out float v_Brightness;
void main() {
    vec3 dir = a_Star.xyz;
    vec4 clip = nc_Projection * vec4(mat3(nc_View) * dir, 0.0);
    clip.z = clip.w;
    // Real time: the speed-up hurries the night, not the stars.
    float twinkle = 0.75 + 0.25 * sin(nc_Time.z * (1.3 + a_Star.w * 3.0) + float(gl_VertexID));
    float horizon = clamp(dir.y * 6.0, 0.0, 1.0);
    v_Brightness = a_Star.w * twinkle * horizon * u_StarBrightness;
    gl_PointSize = u_PointScale * (a_Star.w > 0.85 ? 2.0 : 1.0);
    gl_Position = clip;
}
)";

constexpr const char* kStarsFragmentPrelude = R"(
in float v_Brightness;
out vec4 o_Color;
)";

// Takes the screen size from its own uniform because Compose leaves the frame block out of
// overlays. On an 800 x 600 screen, pixel (400, 150) lands at (0, 0.5) in clip space.
constexpr const char* kOverlayVertex = R"(
layout(location = 0) in vec2 a_Position;
layout(location = 1) in vec2 a_Uv;
layout(location = 2) in vec4 a_Color;
uniform vec2 u_ScreenSize;
out vec2 v_Uv;
out vec4 v_Color;
void main() {
    v_Uv = a_Uv;
    v_Color = a_Color;
    // Top-left pixel origin, y down, to GL's bottom-left clip space.
    vec2 ndc = vec2(a_Position.x / u_ScreenSize.x * 2.0 - 1.0, 1.0 - a_Position.y / u_ScreenSize.y * 2.0);
    gl_Position = vec4(ndc, 0.0, 1.0);
}
)";

constexpr const char* kOverlayFragmentPrelude = R"(
in vec2 v_Uv;
in vec4 v_Color;
out vec4 o_Color;
)";

}  // namespace

// Rounds up so that the chosen variant covers every light: 5 gives 6, 9 gives 12, 13 gives 16.
// Anything above kMaxLights also gives 16, the size of the arrays in the light block. Negative
// input becomes 0, so the generic variant cannot be asked for through here; its negative count has
// to reach Compose directly.
int ShaderLibrary::LightCountVariant(int lights) {
    if (lights <= 4) return lights < 0 ? 0 : lights;
    if (lights <= 6) return 6;
    if (lights <= 8) return 8;
    if (lights <= 12) return 12;
    return kMaxLights;
}

// The order of the pieces matters: defines come before the text that tests them, and blocks before
// the functions that read them. With lightCount 4 and vertexLightCount 2, the vertex stage sums
// lights 0 and 1 and the fragment stage lights 2 to 5. The two counts together must not exceed
// kMaxLights, since the loops index the block's arrays directly.
std::string ShaderLibrary::Compose(Dialect dialect, Stage stage, Frame frame, std::uint64_t keywordMask, std::string_view body,
                                   int lightCount, bool vertexLighting, int vertexLightCount) {
    std::string source = dialect == Dialect::Es300 ? kEsHeader : kDesktopHeader;
    // Mask bits without a registered name are skipped. The name goes into the source as it is, so
    // it has to be a valid GLSL identifier. Count stays within 64, which keeps the shift in range.
    for (int bit = 0; bit < ShaderKeyword::Count(); ++bit)
        if (keywordMask & (std::uint64_t{1} << bit)) source += "#define " + ShaderKeyword::Name(bit) + " 1\n";
    const bool object = frame == Frame::Object;
    // Only object frames have a generic variant; elsewhere a negative count is raised to 0 below.
    const bool generic = object && lightCount < 0;
    // Stand-ins lit per vertex sum every light there already.
    if (!object || vertexLighting) vertexLightCount = 0;
    if (!object) lightCount = std::max(lightCount, 0);
    // The generic variant has to carry the v_DimLit varying even when a batch has no dim lights,
    // because the count is known only at draw time. An empty loop then simply adds zero.
    const bool dimPerVertex = object && !vertexLighting && (generic || vertexLightCount > 0);
    if (!generic) {
        // Frames other than Object get these defines too, but no light code that would use them.
        source += "#define NC_LIGHT_COUNT " + std::to_string(lightCount) + "\n";
        source += "#define NC_VERTEX_LIGHT_COUNT " + std::to_string(vertexLightCount) + "\n";
    } else if (vertexLighting) {
        // Every light is summed per vertex here, so the dim and the remaining lights form one
        // range from index 0: counts of 3 and 5 loop over 0 to 7.
        source += "#define NC_LIGHT_COUNT (nc_LightCount.x + nc_LightCount.y)\n#define NC_VERTEX_LIGHT_COUNT 0\n";
    } else {
        // With the same counts of 3 and 5, the vertex stage takes lights 0 to 2 and the fragment
        // stage 3 to 7, so none is counted twice.
        source += "#define NC_LIGHT_COUNT (nc_LightCount.y)\n#define NC_VERTEX_LIGHT_COUNT (nc_LightCount.x)\n";
    }
    if (dimPerVertex) source += "#define NC_DIM_LIGHTS_PER_VERTEX 1\n";
    if (object && vertexLighting) source += "#define NC_VERTEX_LIGHTING 1\n";
    // Has to precede the lighting code, which reads the ambient colours from this block.
    if (frame != Frame::Overlay) source += kFrameBlock;
    // The stages that sum lights read them.
    const bool readsLights = stage == Stage::Fragment ? !vertexLighting : vertexLighting || dimPerVertex;
    // A stage that only passes on or receives a finished sum does without the block and the
    // functions. In a vertex-lit program that is the fragment stage, which is why its body may not
    // name the light arrays.
    if (object && readsLights) {
        source += kLightBlock;
        source += kLightingFunction;
    }
    if (stage == Stage::Vertex) {
        switch (frame) {
            case Frame::Object: source += kObjectVertex; break;
            case Frame::FullScreen: source += kFullScreenVertex; break;
            case Frame::Sky: source += kSkyVertex; break;
            case Frame::Stars: source += kStarsVertex; break;
            case Frame::Overlay: source += kOverlayVertex; break;
        }
        return source;
    }
    // The prelude declares the varyings, o_Color and, for objects, the lighting and fog helpers,
    // so the body must follow it and must not declare them again.
    switch (frame) {
        case Frame::Object: source += kObjectFragmentPrelude; break;
        case Frame::FullScreen: source += kFullScreenFragmentPrelude; break;
        case Frame::Sky: source += kSkyFragmentPrelude; break;
        case Frame::Stars: source += kStarsFragmentPrelude; break;
        case Frame::Overlay: source += kOverlayFragmentPrelude; break;
    }
    source += body;
    return source;
}

// Tint and texture are multiplied while still in display values. That is equivalent to converting
// each first, because the conversion is a square and the square of a product is the product of the
// squares. White under a light sum of 0.25 comes out as 0.5. Fog is mixed in last, so it also
// covers the emission.
const char* ShaderLibrary::LitFragment() {
    return R"(
#ifdef _BASEMAP
uniform sampler2D _BaseMap;
#endif
void main() {
    vec4 base = v_Color;
#ifdef _BASEMAP
    base *= texture(_BaseMap, v_Uv);
#endif
    vec3 colour = nc_LinearToDisplay(nc_DisplayToLinear(base.rgb) * nc_Lighting(v_WorldPos, v_Normal));
#ifdef _EMISSION
    // Emission is authored as seen: added on the screen's curve.
    colour += v_Emission.rgb;
#endif
    o_Color = vec4(nc_ApplyFog(colour, v_WorldPos), base.a);
}
)";
}

// Skips nc_Lighting and the display conversion, so the base colour reaches the screen as authored,
// apart from emission and fog.
const char* ShaderLibrary::UnlitFragment() {
    return R"(
#ifdef _BASEMAP
uniform sampler2D _BaseMap;
#endif
void main() {
    vec4 base = v_Color;
#ifdef _BASEMAP
    base *= texture(_BaseMap, v_Uv);
#endif
    vec3 colour = base.rgb;
#ifdef _EMISSION
    colour += v_Emission.rgb;
#endif
    o_Color = vec4(nc_ApplyFog(colour, v_WorldPos), base.a);
}
)";
}

// Reads only the texture's alpha, as glyph coverage. The colour stays at full strength where
// coverage is 0 and only the alpha drops, so the glyph shape shows only if the draw uses alpha.
const char* ShaderLibrary::TextFragment() {
    return R"(
uniform sampler2D _MainTex;
void main() {
    float coverage = texture(_MainTex, v_Uv).a;
    vec3 colour = v_Color.rgb;
#ifdef _EMISSION
    colour += v_Emission.rgb;
#endif
    o_Color = vec4(nc_ApplyFog(colour, v_WorldPos), v_Color.a * coverage);
}
)";
}

// Without a texture the shape is a round puff computed from the quad's coordinates: 1 at the
// centre, 0.75 squared (about 0.56) halfway to an edge, and 0 from the edge out to the corners.
// Emission is scaled by the shape's alpha as well; otherwise it would light up the whole square.
const char* ShaderLibrary::ParticleFragment() {
    return R"(
#ifdef _BASEMAP
uniform sampler2D _MainTex;
#endif
void main() {
#ifdef _BASEMAP
    vec4 shape = texture(_MainTex, v_Uv);
#else
    vec2 c = v_Uv * 2.0 - 1.0;
    float falloff = clamp(1.0 - dot(c, c), 0.0, 1.0);
    vec4 shape = vec4(1.0, 1.0, 1.0, falloff * falloff);
#endif
    vec4 colour = v_Color * shape;
#ifdef _EMISSION
    colour.rgb += v_Emission.rgb * shape.a;
#endif
    o_Color = vec4(nc_ApplyFog(colour.rgb, v_WorldPos), colour.a);
}
)";
}

// Copies all four channels unchanged, with no display conversion, so a source that already holds
// screen colours is not converted twice.
const char* ShaderLibrary::CopyFragment() {
    return R"(
uniform sampler2D _MainTex;
void main() { o_Color = texture(_MainTex, v_Uv); }
)";
}

// Fog is already mixed in per vertex by the sky's vertex stage, so applying it here would count it
// twice.
const char* ShaderLibrary::SkyFragment() {
    return R"(
void main() { o_Color = vec4(v_Sky, 1.0); }
)";
}

// Brightness scales the colour and not the alpha, so a star that has faded to 0 at the horizon is
// black and adds nothing under the additive blending SkyRenderer uses. Any fog mode dims all stars
// to 0.6.
const char* ShaderLibrary::StarsFragment() {
    return R"(
void main() {
    float fog = nc_FogColor.a > 0.5 ? 0.6 : 1.0;
    o_Color = vec4(vec3(0.85, 0.9, 1.0) * v_Brightness * fog, 1.0);
}
)";
}

// The texture multiplies the vertex colour, alpha included, so an untextured quad needs a white
// texture bound to show its plain colour.
const char* ShaderLibrary::OverlayFragment() {
    return R"(
uniform sampler2D u_Texture;
void main() { o_Color = v_Color * texture(u_Texture, v_Uv); }
)";
}

}  // namespace engine

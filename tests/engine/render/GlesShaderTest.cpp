/*
 * Compiles and links the engine's shader sources as GLSL ES 3.00 on a real driver, without drawing
 * anything. A small EGL wrapper brings up a context with no window and fetches the GL entry
 * points; the test then composes vertex and fragment text for many combinations of keywords and
 * light counts and hands each pair to it. The wrapper must report itself ready before anything is
 * built, since its function pointers are null until the context is current.
 */
#include "engine/render/GlSurface.h"
#include "engine/render/ProgramKey.h"
#include "engine/render/ShaderKeyword.h"
#include "engine/render/ShaderLibrary.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

/// A GLES 3.0 context of its own (surfaceless EGL), with its entry points looked up by name.
class GlesContext {
public:
    // Each step that fails returns early and leaves m_Ready false; the destructor releases
    // whatever was reached by then.
    GlesContext() {
        GlSurface::KeepDriversResident();
        auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getDisplay) return;
        m_Display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (m_Display == EGL_NO_DISPLAY || !eglInitialize(m_Display, nullptr, nullptr)) return;
        // EGL_SURFACE_TYPE defaults to windows, which a surfaceless display need not offer, so 0
        // asks for no surface support at all.
        const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // eglChooseConfig succeeds even when nothing matches, hence the check of count. The API
        // has to be bound before eglCreateContext, which creates a context for the bound one.
        if (!eglChooseConfig(m_Display, wanted, &config, 1, &count) || count < 1 || !eglBindAPI(EGL_OPENGL_ES_API)) return;
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        m_Context = eglCreateContext(m_Display, config, EGL_NO_CONTEXT, attributes);
        // No surface is needed to compile and link, so the context is made current without one.
        if (m_Context == EGL_NO_CONTEXT || !eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context)) return;
        Load(createShader, "glCreateShader");
        Load(shaderSource, "glShaderSource");
        Load(compileShader, "glCompileShader");
        Load(getShaderiv, "glGetShaderiv");
        Load(getShaderInfoLog, "glGetShaderInfoLog");
        Load(createProgram, "glCreateProgram");
        Load(attachShader, "glAttachShader");
        Load(linkProgram, "glLinkProgram");
        Load(getProgramiv, "glGetProgramiv");
        Load(getProgramInfoLog, "glGetProgramInfoLog");
        Load(deleteShader, "glDeleteShader");
        Load(deleteProgram, "glDeleteProgram");
        Load(getString, "glGetString");
        m_Ready = createShader && getProgramInfoLog && getString;
    }
    ~GlesContext() {
        if (m_Display == EGL_NO_DISPLAY) return;
        // Released first, because a context that is still current is not destroyed until it stops
        // being so.
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_Context != EGL_NO_CONTEXT) eglDestroyContext(m_Display, m_Context);
        eglTerminate(m_Display);
    }
    bool Ready() const { return m_Ready; }

    /// Empty when both stages compile and link; else the logs.
    std::string Build(const std::string& vertex, const std::string& fragment) {
        std::string error;
        // Both stages are compiled before the error is looked at, so when both are broken the
        // result holds both logs.
        const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
        const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
        if (!error.empty()) return error;
        const GLuint program = createProgram();
        attachShader(program, vs);
        attachShader(program, fs);
        linkProgram(program);
        GLint ok = GL_FALSE;
        getProgramiv(program, GL_LINK_STATUS, &ok);
        // Linking catches what neither stage shows alone, such as a fragment input that the vertex
        // stage declares with another type.
        if (ok != GL_TRUE) {
            char log[2048] = {};
            // The log belongs to the program, so it is read before the program is deleted. Text
            // beyond the buffer is cut off, and the zeroed buffer stays a valid empty string if
            // nothing is written.
            getProgramInfoLog(program, sizeof log, nullptr, log);
            error = std::string("link: ") + log;
        }
        // Deleting the program detaches its shaders, so the two deletions after it can take effect
        // at once.
        deleteProgram(program);
        deleteShader(vs);
        deleteShader(fs);
        return error;
    }

    PFNGLGETSTRINGPROC getString = nullptr;

private:
    template <typename F>
    static void Load(F& f, const char* name) {
        // F is deduced from the member passed in, so each pointer gets its own signature without
        // naming it at the call.
        f = reinterpret_cast<F>(eglGetProcAddress(name));
    }
    // Returns the shader even if it did not compile; failure shows only in error, which is
    // appended to so that an earlier stage's log survives.
    GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
        const GLuint shader = createShader(stage);
        const char* text = source.c_str();
        // A null length array tells GL that the string ends at its terminating zero.
        shaderSource(shader, 1, &text, nullptr);
        compileShader(shader);
        GLint ok = GL_FALSE;
        getShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok != GL_TRUE) {
            char log[2048] = {};
            getShaderInfoLog(shader, sizeof log, nullptr, log);
            error += std::string(stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + log;
        }
        return shader;
    }

    EGLDisplay m_Display = EGL_NO_DISPLAY;
    EGLContext m_Context = EGL_NO_CONTEXT;
    bool m_Ready = false;
    PFNGLCREATESHADERPROC createShader = nullptr;
    PFNGLSHADERSOURCEPROC shaderSource = nullptr;
    PFNGLCOMPILESHADERPROC compileShader = nullptr;
    PFNGLGETSHADERIVPROC getShaderiv = nullptr;
    PFNGLGETSHADERINFOLOGPROC getShaderInfoLog = nullptr;
    PFNGLCREATEPROGRAMPROC createProgram = nullptr;
    PFNGLATTACHSHADERPROC attachShader = nullptr;
    PFNGLLINKPROGRAMPROC linkProgram = nullptr;
    PFNGLGETPROGRAMIVPROC getProgramiv = nullptr;
    PFNGLGETPROGRAMINFOLOGPROC getProgramInfoLog = nullptr;
    PFNGLDELETESHADERPROC deleteShader = nullptr;
    PFNGLDELETEPROGRAMPROC deleteProgram = nullptr;
};

TEST(GlesShaders, EveryEngineShaderBuildsAsGlsles300) {
    GlesContext gles;
    ASSERT_TRUE(gles.Ready()) << "no GLES 3 context on surfaceless EGL";
    // A driver may answer a request for 3.0 with a later compatible version, so "OpenGL ES 3.2"
    // passes as well.
    EXPECT_NE(std::string(reinterpret_cast<const char*>(gles.getString(GL_VERSION))).find("OpenGL ES 3"), std::string::npos);
    using Lib = ShaderLibrary;
    // The frame selects what Compose puts around the body. Only the fragment stage is given a
    // body; the vertex stage gets an empty one.
    struct Source {
        const char* name;
        Lib::Frame frame;
        const char* body;
    };
    const Source kSources[] = {
        {"Lit", Lib::Frame::Object, Lib::LitFragment()},         {"Unlit", Lib::Frame::Object, Lib::UnlitFragment()},
        {"Text", Lib::Frame::Object, Lib::TextFragment()},       {"Particle", Lib::Frame::Object, Lib::ParticleFragment()},
        {"Copy", Lib::Frame::FullScreen, Lib::CopyFragment()},   {"Sky", Lib::Frame::Sky, Lib::SkyFragment()},
        {"Stars", Lib::Frame::Stars, Lib::StarsFragment()},      {"Overlay", Lib::Frame::Overlay, Lib::OverlayFragment()},
    };
    std::uint64_t everyKeyword = 0;
    // One bit per keyword: if the bits were 0, 1 and 2, the mask would be 7.
    for (const char* keyword : {"_EMISSION", "_BASEMAP", "_BILLBOARD"}) everyKeyword |= std::uint64_t{1} << ShaderKeyword::Bit(keyword);
    // Keywords are tried all off and all on, not in every subset. With seven light pairs that
    // makes 14 programs per source, doubled to 28 for the four Object sources by the per-vertex
    // switch: 4 * 28 + 4 * 14 = 168 in all. The pair kMaxLights - 4 and 4 adds up to exactly
    // kMaxLights.
    for (const Source& s : kSources)
        for (std::uint64_t keywords : {std::uint64_t{0}, everyKeyword})
            // The last: the generic variant, its counts read from the light block.
            for (auto [lights, dim] : {std::pair{0, 0}, std::pair{3, 0}, std::pair{Lib::kMaxLights, 0}, std::pair{0, 2},
                                       std::pair{3, 1}, std::pair{Lib::kMaxLights - 4, 4},
                                       std::pair{ProgramKey::kAnyLights, ProgramKey::kAnyLights}})
                for (bool perVertex : {false, true}) {
                    // Far stand-ins sum their lights per vertex; others may sum the dim ones there.
                    if (perVertex && s.frame != Lib::Frame::Object) continue;
                    SCOPED_TRACE(testing::Message() << s.name << " keywords " << keywords << " lights " << lights << " dim " << dim
                                                    << " per vertex " << perVertex);
                    const std::string vertex =
                        Lib::Compose(Lib::Dialect::Es300, Lib::Stage::Vertex, s.frame, keywords, {}, lights, perVertex, dim);
                    const std::string fragment =
                        Lib::Compose(Lib::Dialect::Es300, Lib::Stage::Fragment, s.frame, keywords, s.body, lights, perVertex, dim);
                    // GLSL ES accepts the version directive only at the very start. Searching
                    // backwards from position 0 can match nowhere else.
                    ASSERT_EQ(vertex.rfind("#version 300 es\n", 0), 0u);
                    // Comparing with an empty string puts the driver's log into the failure
                    // message, and the loop goes on to the next combination.
                    EXPECT_EQ(gles.Build(vertex, fragment), "");
                }
}

}  // namespace
}  // namespace engine

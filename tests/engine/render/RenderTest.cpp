#include "tests/engine/render/RenderTest.h"

#include "engine/core/Transform.h"

#if defined(__SANITIZE_ADDRESS__)
// Run under a real display, SDL opens libdbus, which keeps a buffer until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
// The sanitizer's own record of the thread-local blocks of libraries loaded at run time (Mesa's
// driver) came out with a bogus block at exit, and the leak check crashed reading it: in one
// test of this binary, every run under ctest, depending on nothing but how the binary was laid
// out. Leaks are still checked; those blocks are not scanned for pointers.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

namespace testing_support {

void RenderTest::SetUp() {
    SceneTest::SetUp();
    StartRenderer();
}

void RenderTest::TearDown() {
    // Scene objects first, while the context that uploaded their meshes is still there.
    m_Engine->Scenes().UnloadAll();
    m_Render.reset();
    SceneTest::TearDown();
}

void RenderTest::StartRenderer(glm::ivec2 size, engine::VideoBackend backend) {
    m_Render.reset();
    engine::SurfaceOptions options;
    options.backend = backend;
    options.size = size;
    options.vsync = false;
    m_Render = std::make_unique<engine::RenderSystem>(GetEngine(), options);
    if (backend != engine::VideoBackend::None) {
        ASSERT_TRUE(m_Render->HasGpu()) << "no offscreen GL context";
    }
}

engine::Camera* RenderTest::AddCamera(const glm::vec3& position, const glm::vec3& target, float fieldOfView) {
    engine::Object* o = Create("Camera");
    o->SetTag(engine::Camera::kMainCameraTag);
    o->GetTransform().SetPosition(position);
    o->GetTransform().LookAt(target);
    auto* camera = o->AddComponent<engine::Camera>();
    camera->SetFieldOfView(fieldOfView);
    camera->SetClearFlags(engine::CameraClear::SolidColor);
    camera->SetBackgroundColor({0, 0, 0, 1});
    return camera;
}

engine::MeshRenderer* RenderTest::AddShape(engine::PrimitiveType type, const glm::vec3& position, const glm::vec4& color,
                                           const glm::vec3& scale, engine::Object* parent) {
    engine::Object* o = Create("Shape", parent);
    o->GetTransform().SetPosition(position);
    o->GetTransform().SetLocalScale(scale);
    auto* renderer = o->AddComponent<engine::MeshRenderer>();
    renderer->SetMesh(engine::Primitives::Shared(type));
    renderer->GetMaterial().SetColor("_BaseColor", color);
    return renderer;
}

engine::MeshRenderer* RenderTest::AddFlatShape(engine::PrimitiveType type, const glm::vec3& position, const glm::vec4& color,
                                               const glm::vec3& scale) {
    engine::MeshRenderer* renderer = AddShape(type, position, color, scale);
    renderer->GetMaterial().SetShader(engine::Shader::Unlit());
    return renderer;
}

engine::Light* RenderTest::AddLight(engine::LightType type, const glm::vec3& position, const glm::vec3& target, float intensity,
                                    float range) {
    engine::Object* o = Create("Light");
    o->GetTransform().SetPosition(position);
    if (target != position) o->GetTransform().LookAt(target);
    auto* light = o->AddComponent<engine::Light>();
    light->SetType(type);
    light->SetIntensity(intensity);
    light->SetRange(range);
    return light;
}

void RenderTest::RenderFrame() {
    Step();
    ASSERT_TRUE(GpuRenderer().ReadPixels(m_Frame, m_FrameSize));
}

glm::u8vec4 RenderTest::Pixel(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_FrameSize.x) + static_cast<std::size_t>(x)) * 4;
    return {m_Frame[i], m_Frame[i + 1], m_Frame[i + 2], m_Frame[i + 3]};
}

glm::u8vec4 RenderTest::PixelAt(glm::vec2 fraction) const {
    const int x = std::min(m_FrameSize.x - 1, static_cast<int>(fraction.x * static_cast<float>(m_FrameSize.x)));
    const int y = std::min(m_FrameSize.y - 1, static_cast<int>(fraction.y * static_cast<float>(m_FrameSize.y)));
    return Pixel(x, y);
}

float RenderTest::Brightness(glm::vec2 from, glm::vec2 to) const {
    const int x0 = static_cast<int>(from.x * static_cast<float>(m_FrameSize.x));
    const int y0 = static_cast<int>(from.y * static_cast<float>(m_FrameSize.y));
    const int x1 = std::max(x0 + 1, static_cast<int>(to.x * static_cast<float>(m_FrameSize.x)));
    const int y1 = std::max(y0 + 1, static_cast<int>(to.y * static_cast<float>(m_FrameSize.y)));
    double sum = 0.0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const glm::u8vec4 p = Pixel(x, y);
            sum += (p.r + p.g + p.b) / 3.0;
        }
    return static_cast<float>(sum / ((x1 - x0) * (y1 - y0)));
}

int RenderTest::CountPixels(bool (*predicate)(glm::u8vec4)) const {
    int count = 0;
    for (int y = 0; y < m_FrameSize.y; ++y)
        for (int x = 0; x < m_FrameSize.x; ++x)
            if (predicate(Pixel(x, y))) ++count;
    return count;
}

}  // namespace testing_support

/*
 * Checks how a material's state reaches the screen and how edits to it spread. Some tests put a
 * shape before the camera, render, change the material or its texture, then render again and
 * compare pixels or average brightness between the frames. Others draw nothing and read state back
 * from the material, its batch key or the renderers sharing it. Pixel readings come from the last
 * rendered frame, so a RenderFrame() stands between a change and the reading that judges it.
 */
#include "tests/engine/render/RenderTest.h"

#include "engine/render/Texture.h"

namespace testing_support {
namespace {

class MaterialTest : public RenderTest {
protected:
    /// A box filling the middle of the view, dimly lit from the front.
    engine::MeshRenderer* BoxInFront() {
        AddCamera({0, 0, -3}, {0, 0, 0});
        AddLight(engine::LightType::Directional, {0, 0, -5}, {0, 0, 0}, 0.2f);
        return AddShape(engine::PrimitiveType::Box, {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1.0f});
    }
    // Averages a square a tenth of the view wide and high around the middle, where the box is, so
    // background does not dilute the reading.
    float Centre() const { return Brightness({0.45f, 0.45f}, {0.55f, 0.55f}); }
};

TEST_F(MaterialTest, AnEmissiveObjectIsBrighterOnlyWithTheEmissionKeyword) {
    struct Case {
        const char* name;
        const std::shared_ptr<const engine::Shader>* shader;
    };
    // The table keeps the addresses of the shared pointers, so it relies on Lit() and Unlit()
    // returning references that outlive the loop.
    const Case kShaders[] = {{"Lit", &engine::Shader::Lit()}, {"Unlit", &engine::Shader::Unlit()}};
    for (const Case& c : kShaders) {
        SCOPED_TRACE(c.name);
        engine::MeshRenderer* box = BoxInFront();
        box->GetMaterial().SetShader(*c.shader);
        // Set before the keyword is on: if the colour alone made the box glow, the first frame
        // would already be bright and the 40-step rise below would fail.
        box->GetMaterial().SetColor("_EmissionColor", {0.6f, 0.3f, 0.0f, 1.0f});
        RenderFrame();
        const float without = Centre();
        const glm::u8vec4 plain = PixelAt({0.5f, 0.5f});
        box->GetMaterial().EnableKeyword("_EMISSION");
        RenderFrame();
        const float with = Centre();
        const glm::u8vec4 glowing = PixelAt({0.5f, 0.5f});
        // For the unlit box, grey 0.5 is about 128. Adding 0.6 takes red past 255, where it clamps
        // for a rise of about 127, while 0.3 lifts green by about 77, so red still rises more
        // despite the clamp.
        EXPECT_GT(with, without + 40.0f);
        // The emission colour is added: red rises most, blue not at all.
        EXPECT_GT(glowing.r - plain.r, glowing.g - plain.g);
        EXPECT_NEAR(glowing.b, plain.b, 2);
        // Switching the keyword off must bring back the first frame's brightness, which shows that
        // the glow leaves nothing behind in the material.
        box->GetMaterial().DisableKeyword("_EMISSION");
        RenderFrame();
        EXPECT_NEAR(Centre(), without, 1.0f);
        // The next pass calls BoxInFront() again, so the old camera, light and box have to go
        // first or two scenes would overlap. Step() runs the engine on before the new ones are
        // added.
        for (const auto& o : ActiveScene().Objects()) o->Destroy();
        Step();
    }
}

TEST_F(MaterialTest, ARenderersMaterialIsItsOwnCopyUnlessShared) {
    auto shared = std::make_shared<engine::Material>();
    shared->SetColor("_BaseColor", {1, 0, 0, 1});
    engine::MeshRenderer* a = AddShape(engine::PrimitiveType::Box, {0, 0, 0}, {1, 1, 1, 1});
    engine::MeshRenderer* b = AddShape(engine::PrimitiveType::Box, {2, 0, 0}, {1, 1, 1, 1});
    engine::MeshRenderer* c = AddShape(engine::PrimitiveType::Box, {4, 0, 0}, {1, 1, 1, 1});
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);
    c->SetSharedMaterial(shared);
    // Editing through GetMaterial copies first: the shared one and the others stay red.
    b->GetMaterial().SetColor("_BaseColor", {0, 0, 1, 1});
    // Read through the shared pointer itself, so an edit that wrote through b into the common
    // material would show here as blue.
    EXPECT_EQ(shared->BaseColor(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(a->SharedMaterial()->BaseColor(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(b->GetMaterial().BaseColor(), glm::vec4(0, 0, 1, 1));
    // Editing the shared one reaches every renderer still sharing it.
    shared->SetColor("_BaseColor", {0, 1, 0, 1});
    EXPECT_EQ(c->SharedMaterial()->BaseColor(), glm::vec4(0, 1, 0, 1));
    // b split off at its first GetMaterial() edit, so the later green does not reach it and it
    // stays blue.
    EXPECT_NE(b->GetMaterial().BaseColor(), glm::vec4(0, 1, 0, 1));
}

// Materials with equal batch keys can be drawn together. The two instance colours can differ
// inside one batch because they travel with the instance, while the other edits in the table
// change state that a whole draw shares.
TEST_F(MaterialTest, OnlyTheTwoInstanceColoursLeaveTheBatchKeyUnchanged) {
    struct Edit {
        const char* name;
        void (*apply)(engine::Material&);
        bool sameBatch;
    };
    // Static because the edits are plain function pointers: a lambda converts to one only without
    // captures, so it could not reach an ordinary local.
    static auto texture = std::make_shared<engine::Texture>(2, 2, engine::Texture::Format::RGBA8);
    const Edit kEdits[] = {
        {"base colour", [](engine::Material& m) { m.SetColor("_BaseColor", {0.1f, 0.2f, 0.3f, 1}); }, true},
        {"emission colour", [](engine::Material& m) { m.SetColor("_EmissionColor", {1, 1, 0, 1}); }, true},
        {"another colour", [](engine::Material& m) { m.SetColor("_RimColor", {1, 1, 0, 1}); }, false},
        {"a float", [](engine::Material& m) { m.SetFloat("_Strength", 2.0f); }, false},
        {"a texture", [](engine::Material& m) { m.SetTexture("_BaseMap", texture); }, false},
        {"a keyword", [](engine::Material& m) { m.EnableKeyword("_EMISSION"); }, false},
        {"the shader", [](engine::Material& m) { m.SetShader(engine::Shader::Unlit()); }, false},
        {"blending", [](engine::Material& m) { m.SetBlendMode(engine::BlendMode::Additive); }, false},
        {"culling", [](engine::Material& m) { m.SetCullMode(engine::CullMode::Off); }, false},
    };
    for (const Edit& e : kEdits) {
        SCOPED_TRACE(e.name);
        engine::Material original;
        // The edit goes to a clone, so both keys start from the same state. The rows expecting
        // equality also prove that cloning by itself does not change the key.
        const std::shared_ptr<engine::Material> edited = original.Clone();
        e.apply(*edited);
        EXPECT_EQ(original.BatchKey() == edited->BatchKey(), e.sameBatch);
    }
}

TEST_F(MaterialTest, PropertiesReadBackAsSetAndUnsetOnesReadAsDefaults) {
    engine::Material m;
    // The defaults are neutral: white leaves a texture or light unchanged when multiplied, and
    // black emission adds nothing.
    EXPECT_EQ(m.GetColor("_BaseColor"), glm::vec4(1.0f));
    EXPECT_EQ(m.GetColor("_EmissionColor"), glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(m.GetFloat("_Missing"), 0.0f);
    // Asked after GetFloat() on the same name, so it also shows that reading a missing property
    // does not create it.
    EXPECT_FALSE(m.HasProperty("_Missing"));
    m.SetFloat("_Strength", 0.25f);
    m.SetVector("_Offset", {1, 2, 3, 4});
    EXPECT_EQ(m.GetFloat("_Strength"), 0.25f);
    EXPECT_EQ(m.GetVector("_Offset"), glm::vec4(1, 2, 3, 4));
    EXPECT_TRUE(m.HasProperty("_Strength"));
    m.EnableKeyword("_EMISSION");
    EXPECT_TRUE(m.IsKeywordEnabled("_EMISSION"));
    EXPECT_FALSE(m.IsKeywordEnabled("_BASEMAP"));
    // Blending moves a material to the transparent queue and back.
    m.SetBlendMode(engine::BlendMode::Alpha);
    // Alpha blending turns depth writes off as well, so a see-through surface does not hide what
    // is drawn behind it later.
    EXPECT_TRUE(m.IsTransparent());
    EXPECT_FALSE(m.DepthWrite());
    // One call has to undo both effects, the queue and the depth writes, or an opaque material
    // would be left sorting or hiding wrongly.
    m.SetBlendMode(engine::BlendMode::Opaque);
    EXPECT_FALSE(m.IsTransparent());
    EXPECT_TRUE(m.DepthWrite());
}

TEST_F(MaterialTest, ATextureIsUploadedAgainOnlyAfterItsVersionChanges) {
    AddCamera({0, 0, -2}, {0, 0, 0});
    auto texture = std::make_shared<engine::Texture>(1, 1, engine::Texture::Format::RGBA8);
    // One RGBA8 texel is four bytes. The assignment replaces the whole pixel array, so its length
    // must stay width x height x 4.
    texture->MutablePixels() = {255, 0, 0, 255};
    texture->MarkChanged();
    engine::MeshRenderer* quad = AddFlatShape(engine::PrimitiveType::Quad, {0, 0, 0}, {1, 1, 1, 1}, glm::vec3(4.0f));
    quad->GetMaterial().SetTexture("_BaseMap", texture);
    quad->GetMaterial().EnableKeyword("_BASEMAP");
    RenderFrame();
    EXPECT_EQ(PixelAt({0.5f, 0.5f}), glm::u8vec4(255, 0, 0, 255));
    // Edited without telling: the GPU keeps the old picture.
    texture->MutablePixels() = {0, 0, 255, 255};
    // This frame must still be red: the upload follows the version that MarkChanged() moves on,
    // not a comparison of the pixels.
    RenderFrame();
    EXPECT_EQ(PixelAt({0.5f, 0.5f}), glm::u8vec4(255, 0, 0, 255));
    texture->MarkChanged();
    RenderFrame();
    EXPECT_EQ(PixelAt({0.5f, 0.5f}), glm::u8vec4(0, 0, 255, 255));
}

TEST_F(MaterialTest, ImagesShowUprightOnPrimitives) {
    AddCamera({0, 0, -2}, {0, 0, 0});
    auto texture = std::make_shared<engine::Texture>(2, 2, engine::Texture::Format::RGBA8);
    // Without filtering a probe reads one texel exactly. With it, neighbours in a 2x2 image would
    // blend and the exact comparisons below would fail.
    texture->m_Filtered = false;
    // Rows top first: red over blue, and the left column darker.
    texture->MutablePixels() = {128, 0, 0, 255, 255, 0, 0, 255, 0, 0, 128, 255, 0, 0, 255, 255};
    texture->MarkChanged();
    engine::MeshRenderer* quad = AddFlatShape(engine::PrimitiveType::Quad, {0, 0, 0}, {1, 1, 1, 1}, glm::vec3(1.5f));
    quad->GetMaterial().SetTexture("_BaseMap", texture);
    quad->GetMaterial().EnableKeyword("_BASEMAP");
    RenderFrame();
    // The probes sit just either side of the centre, one in each quarter of the quad. Fractions
    // count down from the top, so y 0.35 must show the first row; a flipped image would give blue
    // there, and a mirrored one would swap 128 and 255.
    EXPECT_EQ(PixelAt({0.45f, 0.35f}), glm::u8vec4(128, 0, 0, 255));
    EXPECT_EQ(PixelAt({0.55f, 0.35f}), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(PixelAt({0.45f, 0.65f}), glm::u8vec4(0, 0, 128, 255));
    EXPECT_EQ(PixelAt({0.55f, 0.65f}), glm::u8vec4(0, 0, 255, 255));
}

}  // namespace
}  // namespace testing_support

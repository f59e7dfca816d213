#include "actors/Guard.h"
#include "actors/Observer.h"
#include "content/character/CharacterMeshes.h"
#include "effects/NightVisionFeature.h"
#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererData.h"
#include "engine/render/Screenshot.h"
#include "engine/render/ShaderKeyword.h"
#include "engine/render/ShaderProperty.h"
#include "tests/content/KitPictureFixture.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace content;
using engine::Object;

namespace testing_support {
namespace {

const std::filesystem::path kArtifacts = NC_ARTIFACT_DIR;

/// What a pixel of a figure shows, by the kit's mesh it belongs to: the living (skin), what is
/// worn (clothing, hood, helmet, hat), what is carried or strapped on (respirator, rifle), and the
/// look anomalies' masks (the blank face, the bandages).
enum class Part { None, Skin, Clothing, Gear, Mask };
constexpr int kPartCount = 5;

/// Which part each pixel of a view shows.
struct PartMap {
    glm::ivec2 size{0};
    std::vector<Part> parts;

    Part At(int x, int y) const {
        if (x < 0 || y < 0 || x >= size.x || y >= size.y) return Part::None;
        return parts[static_cast<std::size_t>(y * size.x + x)];
    }
    int Count(Part p) const { return static_cast<int>(std::count(parts.begin(), parts.end(), p)); }
    /// Whether a pixel of `p` lies within `reach` pixels (across or diagonally) of this one.
    bool Near(int x, int y, Part p, int reach) const {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (At(x + dx, y + dy) == p) return true;
        return false;
    }
};

/// The kit's figures, one per look kind of the yard, each rendered close up from the front, the
/// side and the back, at night without and with the night vision device (the device's picture and
/// the people's glow, as the controller switches them).
class NightVisionSheetTest : public KitPictureFixture {
protected:
    static constexpr int kCell = 200;

    struct Look {
        const char* label;
        engine::Template source;
        CharacterLook look;
        Outfit outfit;
        std::function<void(Object&)> put;
    };

    static std::vector<Look> Looks() {
        auto app = [](AbnormalType type) {
            return [type](Object& o) { o.GetComponent<Observer>()->SetAbnormalApp(type); };
        };
        auto none = [](Object&) {};
        const CharacterLook evacuee = CharacterLook::Evacuee();
        return {
            {"evacuee", EvacueeTemplate(), evacuee, Outfit::EvacuationCoat, none},
            {"blue clothes", EvacueeTemplate(), evacuee, Outfit::EvacuationCoat, app(AbnormalType::蓝色衣服)},
            {"red clothes", EvacueeTemplate(), evacuee, Outfit::EvacuationCoat, app(AbnormalType::红色衣服)},
            {"blank face", EvacueeTemplate(), evacuee, Outfit::EvacuationCoat, app(AbnormalType::脸上有东西)},
            {"wrapped head", EvacueeTemplate(), evacuee, Outfit::EvacuationCoat, app(AbnormalType::头被包住)},
            {"twisted", EvacueeTemplate(), evacuee, Outfit::EvacuationCoat,
             [](Object& o) { o.GetComponent<Observer>()->SetAbnormalDistortion(); }},
            {"head shaker", HeadShakerTemplate(), evacuee, Outfit::EvacuationCoat, none},
            {"mysterious", MysteriousPersonTemplate(), CharacterLook::MysteriousPerson(), Outfit::LongCoat, none},
            {"guard", GuardTemplate(), CharacterLook::Guard(), Outfit::Uniform, none},
        };
    }
    /// Degrees the figure is turned from facing the camera.
    static constexpr std::array<std::pair<const char*, float>, 3> kFacings{{{"front", 0.0f}, {"side", 90.0f}, {"back", 180.0f}}};

    void SetUp() override {
        KitPictureFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartRenderer({kCell, kCell}));
        m_Pipeline = std::make_shared<engine::RendererData>();
        m_Device = &m_Pipeline->AddFeature<NightVisionFeature>();
        m_Device->SetActive(false);
        m_Render->SetPipeline(m_Pipeline);
        BuildStage();
    }
    /// The kit pictures' night, seen close up.
    void BuildStage() {
        BuildNight();
        // Close up, as zoomed in from a few metres: the whole figure, the tall stranger's hat too.
        m_Camera = PlaceCamera({0.0f, 1.3f, -5.2f}, {0.0f, 1.1f, 0.0f}, 26.0f);
    }

    /// The device as the controller switches it: its picture and the figure's glow.
    void Device(Object& figure, bool on) {
        m_Device->SetActive(on);
        figure.GetComponent<Actor>()->SetNightVision(on);
    }

    /// Three frames unless told: the device's gain follows the view two frames late.
    Frame Render(int frames = 3) { return KitPictureFixture::Render(frames); }

    /// Which part of the kit every pixel shows, rendered with each slot in a flat colour of its
    /// part (told apart by the kit's mesh, not by the material the kit gave it).
    PartMap MapParts(Object& figure, const CharacterLook& look, Outfit outfit) {
        const std::shared_ptr<const FigureMeshes> meshes = KitMeshes(look, outfit);
        std::map<const engine::Mesh*, Part> kinds;
        for (int j = 0; j < kKitJointCount; ++j) {
            if (meshes->body[j]) kinds[meshes->body[j].get()] = Part::Skin;
            if (meshes->clothing[j]) kinds[meshes->clothing[j].get()] = Part::Clothing;
        }
        if (meshes->headCovering) kinds[meshes->headCovering.get()] = Part::Clothing;
        for (const auto& mesh : {meshes->faceCovering, meshes->rifle})
            if (mesh) kinds[mesh.get()] = Part::Gear;
        for (const auto& mesh : {meshes->blankFace, meshes->bandagedHead}) kinds[mesh.get()] = Part::Mask;
        const glm::vec3 kIds[kPartCount] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 1}};
        std::vector<std::shared_ptr<engine::Material>> ids;
        for (const glm::vec3& id : kIds) {
            auto m = std::make_shared<engine::Material>(engine::Shader::Lit(), "PartId");
            m->SetColor(engine::ShaderProperty::kBaseColorName, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
            m->SetColor(engine::ShaderProperty::kEmissionColorName, glm::vec4(id, 1.0f));
            m->EnableKeyword(engine::ShaderKeyword::kEmission);
            ids.push_back(m);
        }
        struct Swapped {
            engine::MeshRenderer* renderer;
            int slot;
            std::shared_ptr<engine::Material> material;
        };
        std::vector<Swapped> swapped;
        std::vector<engine::MeshRenderer*> renderers;
        figure.GetComponentsInChildren(renderers);
        for (engine::MeshRenderer* r : renderers)
            // The heat haze's volume is on a layer of its own, drawn only into its mask.
            for (int slot = 0; r->GetObject().Layer() == 0 && slot < r->SlotCount(); ++slot) {
                const auto it = kinds.find(r->GetMesh(slot).get());
                EXPECT_NE(it, kinds.end()) << "'" << r->GetObject().Name() << "' draws a mesh not of the kit";
                swapped.push_back({r, slot, r->SharedMaterial(slot)});
                r->SetMaterial(ids[static_cast<std::size_t>(it == kinds.end() ? Part::None : it->second)], slot);
            }
        const bool device = m_Device->IsActive();
        m_Device->SetActive(false);
        const Frame frame = Render(1);
        m_Device->SetActive(device);
        for (const Swapped& s : swapped) s.renderer->SetMaterial(s.material, s.slot);

        PartMap map;
        map.size = frame.size;
        for (int y = 0; y < frame.size.y; ++y)
            for (int x = 0; x < frame.size.x; ++x) {
                const glm::vec3 p = glm::vec3(frame.At(x, y)) / 255.0f;
                Part part = Part::None;
                for (int k = 1; k < kPartCount; ++k)
                    if (glm::length(p - kIds[k]) < 0.25f) part = static_cast<Part>(k);
                map.parts.push_back(part);
            }
        return map;
    }

    static Frame Sheet(const std::vector<std::vector<Frame>>& rows) {
        Frame sheet;
        const int columns = static_cast<int>(rows.front().size());
        sheet.size = {columns * kCell, static_cast<int>(rows.size()) * kCell};
        sheet.rgba.assign(static_cast<std::size_t>(sheet.size.x * sheet.size.y) * 4, 0);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < columns; ++c) {
                const Frame& cell = rows[r][static_cast<std::size_t>(c)];
                for (int y = 0; y < kCell; ++y)
                    for (int x = 0; x < kCell; ++x) {
                        const std::size_t from = (static_cast<std::size_t>(y) * kCell + static_cast<std::size_t>(x)) * 4;
                        const std::size_t to = ((static_cast<std::size_t>(r) * kCell + static_cast<std::size_t>(y)) * sheet.size.x +
                                                static_cast<std::size_t>(c * kCell + x)) *
                                               4;
                        std::copy_n(cell.rgba.begin() + static_cast<std::ptrdiff_t>(from), 4, sheet.rgba.begin() + static_cast<std::ptrdiff_t>(to));
                    }
            }
        return sheet;
    }

    std::shared_ptr<engine::RendererData> m_Pipeline;
    NightVisionFeature* m_Device = nullptr;
    engine::Camera* m_Camera = nullptr;
};

/// Mean phosphor level (the green channel, 0..255) of the pixels of `part` that lie within
/// `reach` pixels of skin (every pixel of it when `part` is the skin or `reach` is negative); -1
/// when there are fewer than `least` of them.
float LevelNearSkin(const KitPictureFixture::Frame& frame, const PartMap& map, Part part, int reach, int least) {
    double sum = 0.0;
    int count = 0;
    for (int y = 0; y < map.size.y; ++y)
        for (int x = 0; x < map.size.x; ++x) {
            if (map.At(x, y) != part) continue;
            if (part != Part::Skin && reach >= 0 && !map.Near(x, y, Part::Skin, reach)) continue;
            sum += frame.At(x, y).g;
            ++count;
        }
    return count >= least ? static_cast<float>(sum / count) : -1.0f;
}

TEST_F(NightVisionSheetTest, InTheDeviceTheSkinOfEveryLookOutshinesWhatIsWornOrCarriedBesideIt) {
    const char* kPartNames[kPartCount] = {"none", "skin", "clothing", "gear", "mask"};
    std::vector<std::vector<Frame>> rows;
    for (const Look& look : Looks()) {
        SCOPED_TRACE(look.label);
        std::vector<Frame> row;
        for (const auto& [facing, yaw] : kFacings) {
            SCOPED_TRACE(facing);
            Object* figure = Spawn(look.source, glm::vec3(0.0f), 180.0f + yaw);
            if (auto* animator = figure->GetComponent<engine::Animator>()) animator->SetFloat("Pose", 0.0f);
            look.put(*figure);
            Simulate(1.0);
            // Held still, so every picture below shows the same pixels of the figure.
            figure->GetComponent<engine::Animator>()->SetEnabled(false);
            const PartMap parts = MapParts(*figure, look.look, look.outfit);
            Device(*figure, false);
            row.push_back(Render());
            Device(*figure, true);
            const Frame device = Render();
            row.push_back(device);
            Device(*figure, false);

            const float skin = LevelNearSkin(device, parts, Part::Skin, 0, 12);
            std::printf("%-13s %-5s skin %5.1f", look.label, facing, skin);
            // The clothing and the gear beside the skin; a mask wherever it is (it covers the face).
            for (Part p : {Part::Clothing, Part::Gear, Part::Mask}) {
                const float level = LevelNearSkin(device, parts, p, p == Part::Mask ? -1 : 3, 12);
                std::printf("  %s %5.1f (%d px)", kPartNames[static_cast<int>(p)], level, parts.Count(p));
                if (skin < 0.0f || level < 0.0f) continue;
                EXPECT_GT(skin, level + 20.0f) << "the skin outshines the " << kPartNames[static_cast<int>(p)] << " beside it";
            }
            std::printf("\n");
            if (std::string(facing) == "front") {
                EXPECT_GE(skin, 0.0f) << "from the front some skin shows";
            }
            figure->Destroy();
            Step();
        }
        rows.push_back(row);
    }
    std::filesystem::create_directories(kArtifacts);
    const Frame sheet = Sheet(rows);
    std::string error;
    EXPECT_TRUE(engine::Screenshot::WritePng(kArtifacts / "night_vision_sheet.png", sheet.rgba, sheet.size, error)) << error;
    std::printf("night vision sheet: %s (rows: looks; columns: front, side, back, each without and with the device)\n",
                (kArtifacts / "night_vision_sheet.png").string().c_str());
    for (const std::string& e : m_Render->GetRenderer()->ShaderErrors()) ADD_FAILURE() << e;
}

/// Brightness of a figure's head as the lookout reads it: in sight (the mean of r, g and b) and
/// in the device (the phosphor's green, its upper quartile: where the head is brightest).
struct HeadLook {
    float sight = 0.0f;
    float device = 0.0f;
    /// Share of the head's pixels that show the look anomaly's own covering (mask, bandages).
    float own = 0.0f;
};

TEST_F(NightVisionSheetTest, TheBlankFaceAndTheWrappedHeadReadFromEverySideBySightAndInTheDevice) {
    const std::vector<Look> looks = Looks();
    const Look& plain = looks[0];
    const Look* kinds[] = {&looks[3], &looks[4]};
    ASSERT_EQ(std::string(kinds[0]->label), "blank face");
    ASSERT_EQ(std::string(kinds[1]->label), "wrapped head");

    // Close up, for people to look at, and from the tower through the scope (25 m away and 6 m
    // up, at the scope's pixels per degree for 720 lines), where the head is about 13 pixels tall.
    struct View {
        glm::vec3 at;
        glm::vec3 target;
        float fieldOfView;
    };
    const View kCloseUp{{0.0f, 1.62f, -1.6f}, {0.0f, 1.55f, 0.0f}, 16.0f};
    const float scope = 2.0f * glm::degrees(std::atan(std::tan(glm::radians(15.0f)) * static_cast<float>(kCell) / 720.0f));
    const View kFromTheTower{{0.0f, 6.0f, -25.0f}, {0.0f, 1.4f, 0.0f}, scope};

    std::vector<std::vector<Frame>> closeUps;
    std::vector<std::vector<Frame>> fromAfar;
    std::map<std::pair<std::string, std::string>, HeadLook> heads;
    for (const Look* look : {&plain, kinds[0], kinds[1]}) {
        std::vector<Frame> near;
        std::vector<Frame> far;
        for (const auto& [facing, yaw] : kFacings) {
            Object* figure = Spawn(look->source, glm::vec3(0.0f), 180.0f + yaw);
            figure->GetComponent<engine::Animator>()->SetFloat("Pose", 0.0f);
            look->put(*figure);
            Simulate(1.0);
            figure->GetComponent<engine::Animator>()->SetEnabled(false);
            for (const View* view : {&kCloseUp, &kFromTheTower}) {
                m_Camera->GetTransform().SetPosition(view->at);
                m_Camera->GetTransform().LookAt(view->target);
                m_Camera->SetFieldOfView(view->fieldOfView);
                Device(*figure, false);
                const Frame sight = Render();
                Device(*figure, true);
                const Frame device = Render();
                Device(*figure, false);
                std::vector<Frame>& cells = view == &kCloseUp ? near : far;
                cells.push_back(sight);
                cells.push_back(device);
                if (view == &kCloseUp) continue;

                // The head's pixels: the figure's, in a box round the head joint.
                const PartMap parts = MapParts(*figure, look->look, look->outfit);
                const glm::vec3 head = FindDeep(figure, "head")->GetTransform().Position() + glm::vec3(0.0f, 0.1f, 0.0f);
                const glm::vec3 a = m_Camera->WorldToScreenPoint(head + glm::vec3(-0.2f, 0.2f, 0.0f));
                const glm::vec3 b = m_Camera->WorldToScreenPoint(head + glm::vec3(0.2f, -0.17f, 0.0f));
                double sum = 0.0;
                int masked = 0;
                std::vector<int> greens;
                for (int y = static_cast<int>(std::min(a.y, b.y)); y <= static_cast<int>(std::max(a.y, b.y)); ++y)
                    for (int x = static_cast<int>(std::min(a.x, b.x)); x <= static_cast<int>(std::max(a.x, b.x)); ++x) {
                        if (parts.At(x, y) == Part::None) continue;
                        const glm::u8vec4 p = sight.At(x, y);
                        sum += (p.r + p.g + p.b) / 3.0;
                        greens.push_back(device.At(x, y).g);
                        masked += parts.At(x, y) == Part::Mask;
                    }
                ASSERT_GT(greens.size(), 80u) << look->label << " " << facing << ": the head is a dozen pixels across";
                std::sort(greens.begin(), greens.end());
                const HeadLook seen{static_cast<float>(sum / static_cast<double>(greens.size())),
                                    static_cast<float>(greens[greens.size() * 3 / 4]),
                                    static_cast<float>(masked) / static_cast<float>(greens.size())};
                heads[{look->label, facing}] = seen;
                std::printf("%-13s %-5s head in sight %5.1f, in the device %5.1f, the anomaly's own %3.0f%% (%zu px)\n", look->label,
                            facing, seen.sight, seen.device, 100.0f * seen.own, greens.size());
            }
            figure->Destroy();
            Step();
        }
        closeUps.push_back(near);
        fromAfar.push_back(far);
    }
    std::filesystem::create_directories(kArtifacts);
    std::string error;
    for (const auto& [name, rows] : {std::pair{"night_vision_heads.png", &closeUps}, std::pair{"night_vision_scope.png", &fromAfar}}) {
        const Frame sheet = Sheet(*rows);
        EXPECT_TRUE(engine::Screenshot::WritePng(kArtifacts / name, sheet.rgba, sheet.size, error)) << error;
        std::printf("night vision %s: %s (rows: evacuee, blank face, wrapped head; columns: front, side, back, each by sight "
                    "and in the device)\n",
                    name, (kArtifacts / name).string().c_str());
    }

    // Every other evacuee shows a dark hood from every side and, from the front only, a warm face
    // in it: the anomaly's pale covering shows by sight, and in the device its cold face from the
    // front and the warm head between its bands from the back and the sides.
    for (const Look* kind : kinds)
        for (const auto& [facing, yaw] : kFacings) {
            SCOPED_TRACE(testing::Message() << kind->label << " from the " << facing);
            const HeadLook ordinary = heads[{plain.label, facing}];
            const HeadLook odd = heads[{kind->label, facing}];
            EXPECT_GT(odd.own, 0.4f) << "the covering itself shows, not only the missing hood";
            EXPECT_GT(odd.sight, ordinary.sight + 20.0f) << "pale where a hood is dark";
            EXPECT_GT(std::abs(odd.device - ordinary.device), 20.0f) << "the device tells it apart too";
        }
}

}  // namespace
}  // namespace testing_support

#include "scenes/PromoUi.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/GifPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "host/ExampleVi.h"
#include "scenes/UiKit.h"
#include "ui/ClickWebtoButtonNew.h"

#include <glm/gtc/constants.hpp>

#include <cmath>
#include <memory>

namespace {

using engine::Object;
using uikit::Node;

// Canvas units of the 1920 x 1080 reference: the column right of the mode cards (which end at
// x = 1640) and below the title block.
constexpr glm::vec2 kPromoSize{230, 230};
constexpr glm::vec2 kPromoPosition{-25, 60};
constexpr glm::vec2 kCloseSize{56, 56};
constexpr glm::vec2 kNoticeSize{250, 110};

/// Reads the button animator's "AnimStatus" and moves the button by it, on real time:
/// 0 a slow breathing pulse, 1 a short shake every two seconds, 2 a hop.
class PromoButtonMotion final : public engine::Component {
protected:
    void Start() override {
        if (auto* rect = GetObject().GetComponent<engine::RectTransform>()) m_Home = rect->AnchoredPosition();
    }
    void Update() override {
        auto* rect = GetObject().GetComponent<engine::RectTransform>();
        auto* animator = GetObject().GetComponent<engine::Animator>();
        if (!rect || !animator) return;
        // At rest while the button cannot be pressed (nothing loaded yet, or a GIF over it).
        const auto* button = GetObject().GetComponent<engine::Button>();
        if (button && !button->Interactable()) {
            rect->SetAnchoredPosition(m_Home);
            rect->SetLocalScale(glm::vec2(1.0f));
            return;
        }
        m_Time += engine::Time::UnscaledDeltaTime();
        const float t = static_cast<float>(m_Time);
        glm::vec2 offset{0.0f};
        float scale = 1.0f;
        switch (animator->GetInteger("AnimStatus")) {
            case 0: scale = 1.0f + 0.06f * std::sin(t * glm::two_pi<float>() * 0.8f); break;
            case 1: {
                const float phase = std::fmod(t, 2.0f);
                if (phase < 0.5f) offset.x = 10.0f * std::sin(phase * 60.0f) * (1.0f - phase / 0.5f);
                break;
            }
            default: offset.y = 22.0f * std::abs(std::sin(t * glm::pi<float>() * 1.2f)); break;
        }
        rect->SetAnchoredPosition(m_Home + offset);
        rect->SetLocalScale(glm::vec2(scale));
    }

private:
    glm::vec2 m_Home{0.0f};
    double m_Time = 0.0;
};

std::shared_ptr<const engine::AnimatorController> ButtonController() {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->AddParameter("AnimStatus", engine::AnimatorParameterType::Int);
    return controller;
}

}  // namespace

void BuildPromotion(engine::Scene& scene, Object* canvas) {
    if (!ExampleVi::_instance) scene.CreateObject("ExampleVi")->AddComponent<ExampleVi>();

    // Built inactive and switched on once every reference is wired: the component reads them
    // when it wakes.
    Object* root = Node(scene, "Promotion", canvas, {1, 0.5f}, {1, 0.5f}, kPromoPosition, kPromoSize + glm::vec2(0, kNoticeSize.y + 20.0f));
    root->SetActive(false);

    Object* picture = Node(scene, "PromoPicture", root, {0.5f, 1}, {0.5f, 1}, {0, 0}, kPromoSize);
    engine::Image* image = uikit::Plate(picture, {1, 1, 1, 1});
    auto* pictureButton = picture->AddComponent<engine::Button>();
    picture->AddComponent<engine::Animator>()->SetController(ButtonController());
    picture->AddComponent<PromoButtonMotion>();
    uikit::Frame(scene, picture, uikit::kPhosphorDim);

    Object* gifWindow = Node(scene, "GifWindow", root, {0.5f, 1}, {0.5f, 1}, {0, 0}, kPromoSize);
    uikit::Plate(gifWindow, uikit::kPlate);
    Object* gifImage = Node(scene, "GifImage", gifWindow, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, kPromoSize);
    gifImage->GetComponent<engine::RectTransform>()->Stretch();
    uikit::Plate(gifImage, {1, 1, 1, 1});
    gifImage->AddComponent<engine::GifPlayer>();
    // The animated picture takes the click as the still one does.
    auto* gifButton = gifImage->AddComponent<engine::Button>();
    uikit::Frame(scene, gifWindow, uikit::kPhosphorDim);

    Object* close = Node(scene, "PromoClose", root, {1, 1}, {0.5f, 0.5f}, {-6, -6}, kCloseSize);
    uikit::Plate(close, uikit::kPanelPlate);
    uikit::Frame(scene, close, uikit::kPhosphor, 2.0f);
    uikit::Label(scene, close, "X", 36.0f, uikit::kPhosphor);
    auto* closeButton = close->AddComponent<engine::Button>();

    Object* notice = Node(scene, "PromoNotice", root, {0.5f, 0}, {0.5f, 0}, {0, 0}, kNoticeSize);
    // Plain text from the list, wrapped to the column.
    engine::Text* noticeText = uikit::Label(scene, notice, "", 26.0f, uikit::kPhosphorDim);
    noticeText->SetWrap(true);

    auto* promo = root->AddComponent<ClickWebtoButtonNew>();
    promo->buttonWebImage = image;
    promo->buttonCloseWeb = closeButton;
    promo->gifWindow = gifWindow;
    promo->NoticeText = noticeText;
    promo->GamePanelCount = 0;
    promo->AnimSceneBuildIndex = scene.BuildIndex();
    engine::Ref<ClickWebtoButtonNew> ref(promo);
    pictureButton->AddPressHandler([ref] { if (ref) ref->OpenLinkUrl(); });
    gifButton->AddPressHandler([ref] { if (ref) ref->OpenLinkUrl(); });
    closeButton->AddPressHandler([ref] { if (ref) ref->CloseButton(); });
    root->SetActive(true);
}

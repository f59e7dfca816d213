#include "ui/SoundCaptions.h"

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/Utf8.h"
#include "engine/core/Wiring.h"
#include "engine/render/Camera.h"
#include "engine/render/OverlayList.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDrawContext.h"
#include "engine/ui/UiSystem.h"
#include "game/GameData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDown = -kPi * 0.5f;
constexpr float kUp = kPi * 0.5f;

/// The arrows' track round the view: the farthest point along the way from the centre where it
/// leaves one of these rectangles (through any edge, or through the bottom one only). Each is
/// inset from the canvas' edges (canvas units) so that an arrow's centre there leaves it 18 or
/// more clear of the HUD: the first spans the width above the bottom corners (the hints and the
/// mark button reach 415 from the left and 372 up, the action buttons 705 from the right and 380
/// up) and below the battery, the counts and the pause button (174 down), inside the zoom bar (66
/// from the right); the second reaches the bottom edge under the lines, where a sound behind
/// points. Its sides are no track: they run past the lines.
struct TrackRect {
    float left, right, bottom, top;
    bool bottomOnly = false;
};
constexpr TrackRect kTrack[] = {{120.0f, 120.0f, 440.0f, 230.0f}, {470.0f, 760.0f, 110.0f, 230.0f, true}};

/// How far from `from` along the unit `way` the point leaves the rectangle [lo, hi] (which holds
/// `from`).
float ExitDistance(glm::vec2 from, glm::vec2 way, glm::vec2 lo, glm::vec2 hi) {
    float t = std::numeric_limits<float>::max();
    for (int axis = 0; axis < 2; ++axis) {
        if (way[axis] > 1e-6f) t = std::min(t, (hi[axis] - from[axis]) / way[axis]);
        if (way[axis] < -1e-6f) t = std::min(t, (lo[axis] - from[axis]) / way[axis]);
    }
    return t;
}

bool Overlaps(const engine::UiRect& a, const engine::UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

engine::UiRect Square(glm::vec2 centre, float side) { return {centre - glm::vec2(side * 0.5f), centre + glm::vec2(side * 0.5f)}; }

/// Canvas units `text` takes on one line at `size`, from the UI's own fonts (0.6 em a character
/// without a UI).
float TextWidth(std::string_view text, float size) {
    std::vector<char32_t> codepoints;
    engine::DecodeUtf8(text, codepoints);
    engine::UiSystem* ui = engine::UiSystem::Current();
    if (!ui) return 0.6f * size * static_cast<float>(codepoints.size());
    engine::GlyphAtlas& atlas = ui->Fonts();
    const int pixels = atlas.PixelSizeFor(size);
    float width = 0.0f;
    const engine::AtlasGlyph* previous = nullptr;
    for (char32_t c : codepoints) {
        const engine::AtlasGlyph& glyph = atlas.Glyph(c, pixels);
        if (previous) width += atlas.Kerning(*previous, glyph, pixels);
        width += glyph.advance;
        previous = &glyph;
    }
    return width * size / static_cast<float>(pixels);
}

template <typename T>
void SetShown(const engine::Ref<T>& ref, bool shown) {
    if (T* c = ref.Get()) c->GetObject().SetActive(shown);
}

void SetShown(const engine::Ref<engine::Object>& ref, bool shown) {
    if (engine::Object* o = ref.Get()) o->SetActive(shown);
}

void SetAlpha(engine::Object* o, float alpha) {
    if (!o) return;
    if (auto* group = o->GetComponent<engine::CanvasGroup>()) group->SetAlpha(alpha);
}

}  // namespace

glm::vec2 SoundCaptions::Arrow::Direction() const { return {std::cos(m_Angle), std::sin(m_Angle)}; }

void SoundCaptions::Arrow::Populate(const engine::UiDrawContext& context) {
    const glm::vec4 color = DrawColor(context.alpha);
    if (color.a <= 0.0f || !m_Texture) return;
    const glm::vec2 centre = context.screenRect.Center();
    const glm::vec2 half = context.screenRect.Size() * 0.5f;
    // Screen rows run down, so turning counter-clockwise on the canvas flips the sine's sign.
    const float c = std::cos(m_Angle), s = std::sin(m_Angle);
    const auto turned = [&](glm::vec2 offset) { return centre + glm::vec2(c * offset.x + s * offset.y, -s * offset.x + c * offset.y); };
    const glm::vec2 corners[4] = {turned({-half.x, -half.y}), turned({half.x, -half.y}), turned({half.x, half.y}),
                                  turned({-half.x, half.y})};
    const glm::vec2 uvs[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    context.overlay.AddQuad(corners, uvs, color, m_Texture.get());
}

void SoundCaptions::Cue(std::string_view phraseKey, const glm::vec3& worldPos, float seconds) {
    if (!GameData::Captions()) return;
    SoundCaptions* captions = s_Current.Get();
    if (!captions || !captions->IsActiveAndEnabled() || captions->IsDestroying()) return;
    captions->Show(phraseKey, worldPos, seconds);
}

int SoundCaptions::ShownCount() const {
    return static_cast<int>(std::count_if(m_Shown.begin(), m_Shown.end(), [](const Shown& s) { return s.active; }));
}

const SoundCaptions::LineParts* SoundCaptions::LineOf(std::string_view phraseKey) const {
    for (std::size_t i = 0; i < m_Shown.size() && i < lines.size(); ++i)
        if (m_Shown[i].active && m_Shown[i].key == phraseKey) return &lines[i];
    return nullptr;
}

void SoundCaptions::Start() {
    const auto need = [this](bool present, std::string_view field) { engine::Wiring::Require(*this, "SoundCaptions", present, field); };
    need(!lines.empty(), "lines");
    for (const LineParts& parts : lines) {
        need(static_cast<bool>(parts.line), "lines[].line");
        need(static_cast<bool>(parts.text), "lines[].text");
        need(static_cast<bool>(parts.icon), "lines[].icon");
        need(static_cast<bool>(parts.pointer), "lines[].pointer");
    }
    m_Canvas = GetObject().GetComponentInParent<engine::Canvas>();
    need(static_cast<bool>(m_Canvas), "a Canvas above it");
    m_Shown.resize(lines.size());
    m_Order.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!m_Shown[i].active) Hide(i);
}

void SoundCaptions::OnEnable() { s_Current = this; }

void SoundCaptions::OnDisable() {
    if (s_Current == this) s_Current.Reset();
}

void SoundCaptions::Show(std::string_view phraseKey, const glm::vec3& worldPos, float seconds) {
    if (lines.empty()) return;
    if (m_Shown.size() != lines.size()) m_Shown.resize(lines.size());
    const double now = engine::Time::RealTime();
    // The key's own line, else a free one, else the one shown longest.
    std::size_t slot = m_Shown.size();
    for (std::size_t i = 0; i < m_Shown.size() && slot == m_Shown.size(); ++i)
        if (m_Shown[i].active && m_Shown[i].key == phraseKey) slot = i;
    const bool refresh = slot != m_Shown.size();
    for (std::size_t i = 0; i < m_Shown.size() && slot == m_Shown.size(); ++i)
        if (!m_Shown[i].active) slot = i;
    if (slot == m_Shown.size()) {
        slot = 0;
        for (std::size_t i = 1; i < m_Shown.size(); ++i)
            if (m_Shown[i].since < m_Shown[slot].since) slot = i;
    }
    Shown& shown = m_Shown[slot];
    shown.source = worldPos;
    const double until = now + std::max(seconds, 0.0f);
    if (refresh) {
        // Never cut short by a shorter cue of the same sound.
        shown.until = std::max(shown.until, until);
        return;
    }
    shown.until = until;

    shown.key.assign(phraseKey);
    shown.since = ++m_Shows;
    shown.active = true;
    const std::string words = GameData::GetLanguage(phraseKey);
    shown.width = std::min(kTextLeft + TextWidth(words, kFontSize) + kLinePadding, kMaxLineWidth);
    const LineParts& parts = lines[slot];
    if (engine::Text* text = parts.text.Get()) text->SetText(words);
    SetShown(parts.line, true);
    SetShown(parts.pointer, true);
}

void SoundCaptions::Hide(std::size_t index) {
    m_Shown[index].active = false;
    SetShown(lines[index].line, false);
    SetShown(lines[index].pointer, false);
}

glm::vec2 SoundCaptions::CanvasSize() const {
    const engine::Canvas* canvas = m_Canvas.Get();
    const engine::UiSystem* ui = engine::UiSystem::Current();
    if (!canvas) return engine::Canvas::kDefaultReferenceResolution;
    return canvas->SizeFor(ui ? ui->ScreenSize() : glm::ivec2(canvas->ReferenceResolution()));
}

engine::UiRect SoundCaptions::KeepClear(glm::vec2 canvas) const {
    engine::UiRect clear = Square(canvas * 0.5f, 2.0f * kCrosshairClear);
    const engine::RectTransform* sign = aimSign.Get();
    if (sign && sign->GetObject().ActiveInHierarchy() && sign->CanvasRect().Width() > 0.0f) {
        clear.min = glm::min(clear.min, sign->CanvasRect().min);
        clear.max = glm::max(clear.max, sign->CanvasRect().max);
    }
    return clear;
}

float SoundCaptions::ScopeRadius() const {
    const engine::CanvasGroup* mask = scopeMask.Get();
    if (!mask || !mask->GetObject().ActiveInHierarchy() || mask->Alpha() < 0.5f) return 0.0f;
    const auto* rect = mask->GetObject().GetComponent<engine::RectTransform>();
    return rect ? std::min(rect->Size().x, rect->Size().y) * 0.5f * kScopeSight : 0.0f;
}

SoundCaptions::Placement SoundCaptions::Place(const glm::vec3& view, float fieldOfView, glm::vec2 canvas, float scopeRadius,
                                              const engine::UiRect& keepClear) {
    Placement out;
    const glm::vec2 centre = canvas * 0.5f;
    const float half = kArrowSize * 0.5f;
    glm::vec2 way{0.0f};
    if (view.z > 1e-4f * glm::length(view)) {
        const float focal = centre.y / std::tan(glm::radians(fieldOfView) * 0.5f);
        const glm::vec2 spot = centre + focal * glm::vec2(view.x, view.y) / view.z;
        way = spot - centre;
        bool inSight =
            spot.x > kInSightMargin && spot.y > kInSightMargin && spot.x < canvas.x - kInSightMargin && spot.y < canvas.y - kInSightMargin;
        if (scopeRadius > 0.0f) inSight = inSight && glm::length(way) < scopeRadius - kInSightMargin;
        if (inSight) {
            out.inSight = true;
            out.turn = glm::length(way) > 1.0f ? glm::normalize(way) : glm::vec2(0.0f, -1.0f);
            // Above the sound pointing down at it; below it, pointing up, when the top edge is near.
            out.position = spot + glm::vec2(0.0f, kMarkerLift);
            out.angle = kDown;
            if (out.position.y + half > canvas.y - kInSightMargin * 0.5f) {
                out.position = spot - glm::vec2(0.0f, kMarkerLift);
                out.angle = kUp;
            }
            // Never over the aim sign: stood on top of it, still pointing down at the sound.
            if (Overlaps(Square(out.position, kArrowSize), keepClear)) {
                out.position.y = keepClear.max.y + half;
                out.angle = kDown;
            }
            return out;
        }
    } else {
        // Beside or behind: the turn goes down as much as the sound is behind, so straight behind
        // points down and the arrow meets the one in front at the side.
        way = glm::vec2(view.x, view.y + view.z);
    }
    if (glm::length(way) < 1e-6f) way = glm::vec2(0.0f, view.y > 0.0f ? 1.0f : -1.0f);
    const glm::vec2 dir = glm::normalize(way);
    float reach = 0.0f;
    for (const TrackRect& rect : kTrack) {
        const glm::vec2 lo{rect.left, rect.bottom}, hi{canvas.x - rect.right, canvas.y - rect.top};
        if (centre.x <= lo.x || centre.y <= lo.y || centre.x >= hi.x || centre.y >= hi.y) continue;  // a narrow window
        const float exit = ExitDistance(centre, dir, lo, hi);
        if (rect.bottomOnly && centre.y + dir.y * exit > lo.y + 0.5f) continue;
        reach = std::max(reach, exit);
    }
    if (reach <= 0.0f) reach = ExitDistance(centre, dir, glm::vec2(half + kLineGap), canvas - glm::vec2(half + kLineGap));
    out.position = centre + dir * reach;
    // The track's lowest edge on a short canvas passes just under the aim sign: slid aside along it.
    if (Overlaps(Square(out.position, kArrowSize), keepClear))
        out.position.x = dir.x >= 0.0f ? keepClear.max.x + half : keepClear.min.x - half;
    out.angle = std::atan2(dir.y, dir.x);
    out.turn = dir;
    return out;
}

void SoundCaptions::LateUpdate() {
    if (m_Shown.size() != lines.size()) return;
    const double now = engine::Time::RealTime();
    const bool on = GameData::Captions();
    m_Order.clear();
    for (std::size_t i = 0; i < m_Shown.size(); ++i) {
        if (!m_Shown[i].active) continue;
        if (!on || now >= m_Shown[i].until) {
            Hide(i);
            continue;
        }
        m_Order.push_back(i);
    }
    if (m_Order.empty()) return;
    std::sort(m_Order.begin(), m_Order.end(), [this](std::size_t a, std::size_t b) { return m_Shown[a].since > m_Shown[b].since; });

    const glm::vec2 canvas = CanvasSize();
    const engine::Camera* camera = engine::Camera::Main();
    const glm::mat4 toView = camera ? camera->ViewMatrix() : glm::mat4(1.0f);
    const float fov = camera ? camera->FieldOfView() : 60.0f;
    const float scope = ScopeRadius();
    const engine::UiRect keepClear = KeepClear(canvas);
    for (std::size_t slot = 0; slot < m_Order.size(); ++slot) {
        const std::size_t i = m_Order[slot];
        const Shown& shown = m_Shown[i];
        const LineParts& parts = lines[i];
        const float alpha = std::clamp(static_cast<float>((shown.until - now) / kFadeSeconds), 0.0f, 1.0f);
        const Placement place = Place(glm::vec3(toView * glm::vec4(shown.source, 1.0f)), fov, canvas, scope, keepClear);
        if (engine::Object* line = parts.line.Get()) {
            if (auto* rect = line->GetComponent<engine::RectTransform>()) {
                rect->SetAnchoredPosition({0.0f, kStackBottom + static_cast<float>(slot) * (kLineHeight + kLineGap)});
                rect->SetSizeDelta({shown.width, kLineHeight});
            }
            SetAlpha(line, alpha);
        }
        if (Arrow* icon = parts.icon.Get()) icon->SetAngle(std::atan2(place.turn.y, place.turn.x));
        if (Arrow* pointer = parts.pointer.Get()) {
            // With no camera there is no way to the sound to show; the words still say what it is.
            // A sound in sight gets no marker: a hearing lookout knows roughly where it is, not
            // the very spot, and finding it is the game. The line's icon still says "ahead".
            pointer->GetObject().SetActive(camera != nullptr && !place.inSight);
            if (auto* rect = pointer->GetRectTransform()) rect->SetAnchoredPosition(place.position);
            pointer->SetAngle(place.angle);
            SetAlpha(&pointer->GetObject(), alpha);
        }
    }
}

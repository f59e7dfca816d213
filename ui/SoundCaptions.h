#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiRect.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Canvas;
class CanvasGroup;
class Object;
class RectTransform;
class Text;
class Texture;
}  // namespace engine

/// Captions of the sounds by which the threats announce themselves (a bomb's ticking, a missile's
/// roar, a monster's growl), so a player who cannot hear them gets the same warning: a short line
/// of words for a moment after each cue, with the way to the sound shown twice, by a small arrow
/// in the line (the turn from where the view looks) and, for a sound out of sight, by a bigger one
/// of its own at the edge of the view pointing out towards it (a sound in sight gets no marker on
/// its spot: hearing tells roughly where, not the very place). Lines stack at the bottom centre, the newest lowest; a cue of a key already shown
/// refreshes its line (its direction, and its time unless that was longer) instead of adding one.
/// Lines last in real time: the speed-up and a paused clock change nothing. A setting
/// (GameData::Captions), on by default.
///
/// Lives on an object stretched over the yard's HUD canvas; the scene builds the lines and wires
/// them in. Nothing of it takes touches.
class SoundCaptions : public engine::Component {
public:
    /// A picture drawn turned about its rect's centre (the UI's own images stay upright): a
    /// direction arrow. The rect should be square.
    class Arrow final : public engine::Graphic {
    public:
        /// Drawn pointing along its +x; null draws nothing.
        void SetTexture(std::shared_ptr<engine::Texture> texture) { m_Texture = std::move(texture); }
        /// Radians counter-clockwise from the canvas' right (y up): 0 right, pi/2 up, -pi/2 down.
        float Angle() const { return m_Angle; }
        void SetAngle(float radians) { m_Angle = radians; }
        /// The way it points on the canvas (y up), a unit vector.
        glm::vec2 Direction() const;

    protected:
        void Populate(const engine::UiDrawContext& context) override;

    private:
        std::shared_ptr<engine::Texture> m_Texture;
        float m_Angle = 0.0f;
    };

    /// One line of the stack and its arrow at the view, both hidden while unused.
    struct LineParts {
        /// Anchored at the bottom centre of this object's rect; carries a CanvasGroup for its fade,
        /// its plate, the icon and the text. Its width is set to fit the words.
        engine::Ref<engine::Object> line;
        /// Left-aligned, starting kTextLeft units from the line's left edge.
        engine::Ref<engine::Text> text;
        /// In the line, kIconSize square, kLinePadding from its left edge.
        engine::Ref<Arrow> icon;
        /// Anchored at the bottom left of this object's rect, kArrowSize square, with a
        /// CanvasGroup for its fade.
        engine::Ref<Arrow> pointer;
    };

    /// At most this many lines at once; a cue when all are shown takes the one shown longest.
    std::vector<LineParts> lines;
    /// The scope's mask: while it is more than half shown, only the circle inscribed in its rect
    /// is in sight. May be empty (the whole canvas is the view).
    engine::Ref<engine::CanvasGroup> scopeMask;
    /// The aim sign at the centre, kept clear by the arrows (and by the lines, which stand
    /// under it). May be empty: then kCrosshairClear is.
    engine::Ref<engine::RectTransform> aimSign;

    /// Real seconds a cue shows for unless it says otherwise.
    static constexpr float kDefaultSeconds = 2.5f;
    /// Real seconds at the end of a line's time over which it fades out (it appears at once).
    static constexpr float kFadeSeconds = 0.4f;

    // Layout, in canvas units of the 1920 x 1080 reference. Words at 40 units are 17 pixels
    // tall at 800 x 600 (the canvas' smallest scale, 0.42), larger than the hints' 28.
    static constexpr float kFontSize = 40.0f;
    static constexpr float kLineHeight = 58.0f;
    static constexpr float kLineGap = 8.0f;
    /// The lowest line's bottom edge above the canvas' bottom: over the arrow for a sound behind,
    /// and three lines end 160 under the centre, below the aim sign at its largest (100).
    static constexpr float kStackBottom = 190.0f;
    static constexpr float kLinePadding = 14.0f;
    static constexpr float kIconSize = 40.0f;
    static constexpr float kTextLeft = kLinePadding + kIconSize + 10.0f;
    /// Widest line, centred: 20 clear of the buttons at the bottom right (255 from the centre).
    static constexpr float kMaxLineWidth = 470.0f;
    /// 30 pixels at 800 x 600.
    static constexpr float kArrowSize = 72.0f;
    /// Half the side of the square at the centre that no arrow enters when the aim sign is smaller
    /// or missing.
    static constexpr float kCrosshairClear = 70.0f;
    /// Units from a sound in sight up to the centre of the arrow pointing down at it.
    static constexpr float kMarkerLift = 52.0f;
    /// Share of the scope mask's half-size inside which the view shows: its circle's soft edge
    /// runs from 0.86 to 0.96 of it.
    static constexpr float kScopeSight = 0.9f;
    /// A sound counts as in sight when it is this far inside the canvas' edges (or the scope's
    /// circle); further out its arrow stands on the edge instead.
    static constexpr float kInSightMargin = 60.0f;

    /// Shows the caption of `phraseKey` for `seconds` of real time with the direction of `worldPos`
    /// from the main camera; a cue of a key already shown refreshes its line and its direction.
    /// Does nothing when captions are off or no SoundCaptions exists.
    static void Cue(std::string_view phraseKey, const glm::vec3& worldPos, float seconds = kDefaultSeconds);

    /// The captions cues go to: the one enabled last. May be null.
    static SoundCaptions* Current() { return s_Current.Get(); }

    /// Lines shown now.
    int ShownCount() const;
    /// The line showing `phraseKey`, or null.
    const LineParts* LineOf(std::string_view phraseKey) const;

    /// Where an arrow stands and points for a sound at `view` (camera space: +x right, +y up, +z
    /// ahead, metres) in a view of `canvas` units whose height spans `fieldOfView` degrees:
    /// in sight, just above (or below, at the top edge) its place, pointing at it; out of sight,
    /// on the arrows' track along the way to turn, pointing that way (down for a sound behind).
    /// In sight is inside the canvas, or inside the scope's circle of `scopeRadius` when that is
    /// above 0; `keepClear` (the aim sign) is never covered. Canvas units, y up, origin bottom left.
    struct Placement {
        glm::vec2 position{0.0f};
        float angle = 0.0f;
        bool inSight = false;
        /// The turn from the view's centre towards the sound, for the line's icon; a unit vector.
        glm::vec2 turn{0.0f, -1.0f};
    };
    static Placement Place(const glm::vec3& view, float fieldOfView, glm::vec2 canvas, float scopeRadius, const engine::UiRect& keepClear);

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    /// Expires lines, then stacks the rest and turns their arrows for the camera the frame ends
    /// with.
    void LateUpdate() override;

private:
    struct Shown {
        std::string key;
        glm::vec3 source{0.0f};
        /// Time::RealTime() seconds.
        double until = 0.0;
        /// Order of first showing, for the stack (cues of one frame share their time).
        std::uint64_t since = 0;
        /// Canvas units of the line's plate, fitted to its words.
        float width = 0.0f;
        bool active = false;
    };

    void Show(std::string_view phraseKey, const glm::vec3& worldPos, float seconds);
    void Hide(std::size_t index);
    /// The canvas' size for the window the UI lays out now.
    glm::vec2 CanvasSize() const;
    engine::UiRect KeepClear(glm::vec2 canvas) const;
    float ScopeRadius() const;

    static inline engine::Ref<SoundCaptions> s_Current;

    std::vector<Shown> m_Shown;        // one per entry of `lines`
    std::vector<std::size_t> m_Order;  // the shown ones, newest first; reused every frame
    std::uint64_t m_Shows = 0;
    engine::Ref<engine::Canvas> m_Canvas;
};

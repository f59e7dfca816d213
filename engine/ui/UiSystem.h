#pragma once

#include "engine/core/EngineSystem.h"
#include "engine/core/Handle.h"
#include "engine/input/PointerEvents.h"
#include "engine/render/OverlayList.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/ui/UiFocus.h"
#include "engine/ui/UiRect.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

class Canvas;
class Engine;
class Graphic;
class Input;
class Object;
class PointerHandler;
class Selectable;
struct PointerEventData;

/// Lays out, draws and routes pointers to every enabled Canvas. Registers itself with the engine
/// as a system:
///  - BeginFrame: lays out again (when pointers are in play), cancels holds that became
///    impossible, then delivers this frame's PointerInput events, in order, and works out which
///    pointers are over the UI for the rest of the frame.
///    The mouse (PointerEvent::kMousePointerId) keeps hovering after its button is released;
///    a finger is forgotten once lifted.
///    Then the keys and pads: the ui_controls pressed since the last frame (read from Input
///    before its snapshot, so a key works a menu in the frame it goes down) move the focus and
///    press the focused control (see UiFocus);
///  - EndFrame (after LateUpdate and deferred destruction): lays out and builds Overlay() for the
///    renderer to draw in Render, then cancels holds on what the frame hid.
/// It runs in the UI phase (SystemPhase::Ui): after the devices publish the PointerInput and
/// before the input snapshot, so a press on an on-screen control reads in the frame it happens.
///
/// Main thread only. Holds nothing of a scene across frames but weak references.
class UiSystem final : public EngineSystem {
public:
    struct Options {
        std::vector<FontSource> fonts = GlyphAtlas::DefaultFonts();
        int atlasPageSize = GlyphAtlas::kDefaultPageSize;
        /// Window size until the window reports its own with SetScreenSize.
        glm::ivec2 screenSize{1920, 1080};
        /// Where pointer events come from; null: PointerInput::Current() at each frame. Not owned.
        PointerInput* pointers = nullptr;
        /// Where the ui_controls presses are read; null: Input::Current() at each frame. Not owned.
        Input* input = nullptr;
    };

    explicit UiSystem(Engine& engine);
    UiSystem(Engine& engine, Options options);
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;
    ~UiSystem() override;

    /// The most recently made system; null once it is destroyed.
    static UiSystem* Current();

    /// Window size in pixels; layout and hit testing use it from the next layout on.
    void SetScreenSize(glm::ivec2 pixels) { m_Screen = pixels; }
    glm::ivec2 ScreenSize() const { return m_Screen; }

    /// Whether any pointer is over the UI this frame (as of BeginFrame), so the game's own look
    /// control can leave it alone. A pointer that is down counts where it went down: a drag that
    /// began on a slider stays over the UI when it leaves the slider, and a look drag that began
    /// on the view stays off it when it crosses a button. A hovering mouse counts where it is.
    /// Look surfaces (LookPad) never count as UI.
    bool PointerOverUi() const { return m_AnyPointerOverUi; }
    bool PointerOverUi(int pointerId) const;
    /// True while a UI handler holds the pointer (it went down on a button, slider, pad...).
    bool IsPointerHeld(int pointerId) const;

    /// The topmost graphic taking pointers at a window pixel, from the latest layout.
    Graphic* Raycast(glm::vec2 position) const;
    /// Whether a pointer going down at this window pixel would land on the UI (look pads
    /// included).
    bool TakesPointerAt(glm::vec2 position) const { return Hit(position) != nullptr; }
    /// What a pointer going down at this window pixel lands on, for the device layer: a click on
    /// the view or on a look pad may grab the mouse for looking, one on a control never does; a
    /// finger turns the view itself only where nothing of the UI takes it.
    PointerInput::Target TargetAt(glm::vec2 position) const;

    /// Lays every enabled canvas out now, refreshing RectTransform rects and the hit list.
    void UpdateLayout();
    /// Lays out and draws every enabled canvas for a window of `screen` pixels into `out`
    /// (cleared first); `screen` becomes the screen size.
    void BuildOverlay(OverlayList& out, glm::ivec2 screen);
    /// What EndFrame built this frame: draw it over the 3D frame.
    const OverlayList& Overlay() const { return m_Overlay; }
    /// This frame's overlay for a frame of `screen` pixels (RenderSystem::SetOverlaySource): the
    /// one EndFrame built, or, when the frame is drawn at another size (the window was resized),
    /// rebuilt for that size, which is then the screen size from here on.
    const OverlayList& OverlayFor(glm::ivec2 screen);

    GlyphAtlas& Fonts() { return m_Atlas; }

    /// The control keys and pads work: focused by the game (SetFocus), by the player's direction
    /// presses, or by the mouse resting over it. Null when none (or once it is destroyed).
    /// Candidates for direction presses are the Navigable, interactable controls in front: the
    /// UI's own raycast at the rect's centre lands on the control or on something under it, so
    /// nothing behind a panel's full-screen plate is ever reached.
    Selectable* Focused() const { return m_Focus.Focused(); }
    /// Focuses a navigable control (a menu's first button, as the menu opens) and remembers it
    /// as the one a direction press comes back to once it is a candidate again; null clears.
    /// Whether the focus shows is the player's doing, not this call's.
    void SetFocus(Selectable* selectable) { m_Focus.SetFocus(selectable); }
    /// No focus, and nothing to come back to.
    void ClearFocus() { m_Focus.ClearFocus(); }
    /// Whether the focus is shown: the player's latest use of the UI was a key or a pad press
    /// (shown) or a pointer (hidden). Starts hidden.
    bool FocusShown() const { return m_Focus.Shown(); }
    /// Cancel (Escape, pad B) was pressed for this frame. The UI does nothing with it: the game
    /// closes its panels on its own action ("Back").
    bool CancelPressed() const { return m_CancelPressed; }

    SystemPhase Phase() const override { return SystemPhase::Ui; }
    void BeginFrame() override;
    void EndFrame() override;

private:
    struct Node {
        glm::vec2 offset{0.0f};  // canvas = offset + scale * local
        glm::vec2 scale{1.0f};
        UiRect rect;              // in local units, y-up
        CanvasGroup::State group;
    };
    struct CanvasPass {
        Canvas* canvas = nullptr;
        float scale = 1.0f;  // window pixels per canvas unit
        OverlayList* out = nullptr;
    };
    struct HitEntry {
        Ref<Graphic> graphic;
        Ref<Canvas> canvas;
        UiRect screenRect;
    };
    struct TrackedPointer {
        int id = 0;
        glm::vec2 position{0.0f};
        glm::vec2 pressPosition{0.0f};
        bool down = false;
        bool downOnUi = false;
        bool overUi = false;
        Ref<PointerHandler> handler;
        Ref<Graphic> graphic;  // what it went down on
        Ref<Canvas> canvas;
    };

    void LayoutAll(OverlayList* out);
    void Visit(Object& object, const Node& parent, bool root, const CanvasPass& pass);
    const HitEntry* Hit(glm::vec2 position) const;
    static PointerHandler* HandlerFor(const Graphic& graphic, const Canvas* canvas);
    /// A hit that keeps the pointer from the game's look control.
    bool BlocksLook(const HitEntry* hit) const;
    bool StillTakesPointer(const TrackedPointer& pointer) const;
    void CancelHolds(bool all);
    void Deliver(const PointerEvent& event);
    TrackedPointer* FindPointer(int id);
    const TrackedPointer* FindPointer(int id) const;
    PointerEventData EventData(const TrackedPointer& pointer, glm::vec2 delta) const;
    float CanvasScaleOf(const TrackedPointer& pointer) const;
    /// A mouse moving onto a navigable control focuses it.
    void HoverFocus(const TrackedPointer& pointer);
    /// Moves the focus and presses as this frame's ui_controls say; `laidOut`: the layout is
    /// this frame's already.
    void Navigate(bool laidOut);
    /// This frame's focus candidates, from the latest layout, into m_Candidates.
    void CollectCandidates();
    /// Whether a control is a candidate as of the latest layout; its centre into `centre`.
    bool IsCandidate(const Selectable& selectable, glm::vec2& centre) const;
    /// Tells the focus whether its control is still a candidate, after the frame's layout.
    void RefreshFocusReach();

    Engine& m_Engine;
    GlyphAtlas m_Atlas;
    glm::ivec2 m_Screen;
    OverlayList m_Overlay;
    glm::ivec2 m_OverlayScreen{-1};  // the size m_Overlay was built for
    PointerInput* m_PointerSource;
    std::vector<TrackedPointer> m_Pointers;
    std::vector<HitEntry> m_Hits;  // in draw order: the last one is on top
    std::vector<Canvas*> m_SortedCanvases;
    bool m_AnyPointerOverUi = false;
    Input* m_InputSource;
    std::vector<FocusCandidate> m_Candidates;  // raw pointers for the current call only
    UiFocus m_Focus;
    bool m_CancelPressed = false;
};

}  // namespace engine

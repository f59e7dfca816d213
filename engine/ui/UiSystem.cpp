/*
 * Walks the object tree under each enabled canvas, and from that one walk fills the control rects,
 * the hit list and, when asked, the overlay to draw. Pointer events, mouse hover and focus presses
 * are then all resolved against that hit list, so a layout has to come before them in the frame. A
 * pressed pointer stays bound to the handler it landed on until release or cancel. Handlers run in
 * the middle of this and may change the UI, so stored references are checked again when used, and
 * state is settled before a handler is called.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/input/UiControls.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiDrawContext.h"

#include <algorithm>

namespace engine {
namespace {

UiSystem* g_Current = nullptr;

// Room for every finger and the mouse without growing in a frame.
constexpr std::size_t kExpectedPointers = 16;
// Room for the controls of a busy menu without growing in a frame.
constexpr std::size_t kExpectedCandidates = 64;

// Checks the component and its object separately, since either can be marked for destruction while
// a reference to it still resolves.
bool Alive(const Component& c) { return c.IsActiveAndEnabled() && !c.IsDestroying() && !c.GetObject().IsDestroying(); }

}  // namespace

UiSystem::UiSystem(Engine& engine) : UiSystem(engine, Options{}) {}

UiSystem::UiSystem(Engine& engine, Options options)
    : m_Engine(engine),
      m_Atlas(std::move(options.fonts), options.atlasPageSize),
      m_Screen(options.screenSize),
      m_PointerSource(options.pointers),
      m_InputSource(options.input) {
    m_Pointers.reserve(kExpectedPointers);
    m_Candidates.reserve(kExpectedCandidates);
    g_Current = this;
    m_Engine.AddSystem(this);
}

UiSystem::~UiSystem() {
    m_Engine.RemoveSystem(this);
    // Handlers still holding a pointer are told of the cancel while the pointer list and canvas
    // references they are described from still exist.
    CancelHolds(true);
    m_Focus.ClearFocus();
    // A system made later has already replaced g_Current, and destroying this one must not clear
    // that.
    if (g_Current == this) g_Current = nullptr;
}

UiSystem* UiSystem::Current() { return g_Current; }

void UiSystem::UpdateLayout() { LayoutAll(nullptr); }

void UiSystem::BuildOverlay(OverlayList& out, glm::ivec2 screen) {
    m_Screen = screen;
    out.Clear();
    LayoutAll(&out);
}

const OverlayList& UiSystem::OverlayFor(glm::ivec2 screen) {
    // Compares with the size the overlay was built for, not with m_Screen, which SetScreenSize may
    // have changed since. It starts at -1, so a first call with a real window size builds the
    // overlay.
    if (screen != m_OverlayScreen) {
        m_Screen = screen;
        m_Overlay.Clear();
        LayoutAll(&m_Overlay);
        m_OverlayScreen = screen;
    }
    return m_Overlay;
}

void UiSystem::LayoutAll(OverlayList* out) {
    // Pointers returned by Hit point into this list, so none of them may be kept across a layout.
    m_Hits.clear();
    // Insertion sort by sort order: stable, and unlike std::stable_sort it never allocates.
    const std::vector<Canvas*>& enabled = Canvas::Enabled();
    m_SortedCanvases.assign(enabled.begin(), enabled.end());
    for (std::size_t i = 1; i < m_SortedCanvases.size(); ++i) {
        Canvas* c = m_SortedCanvases[i];
        std::size_t j = i;
        // The strict comparison keeps canvases of equal order as they came: orders 5a, 0b, 5c, 3d
        // end up as 0b, 3d, 5a, 5c.
        for (; j > 0 && m_SortedCanvases[j - 1]->SortOrder() > c->SortOrder(); --j) m_SortedCanvases[j] = m_SortedCanvases[j - 1];
        m_SortedCanvases[j] = c;
    }
    for (Canvas* canvas : m_SortedCanvases) {
        if (!Alive(*canvas)) continue;
        Object& root = canvas->GetObject();
        Node node;
        node.rect = {glm::vec2(0.0f), canvas->SizeFor(m_Screen)};
        // Visit starts at the canvas object, so groups further up would be missed unless their
        // combined state is passed in here.
        if (const Object* parent = root.Parent()) node.group = CanvasGroup::StateAt(*parent);
        Visit(root, node, true, {canvas, canvas->ScaleFor(m_Screen), out});
    }
}

// Works top-down: each object derives its node from its parent's and hands it on to its children.
// Returning early drops the whole subtree, so nothing below an inactive object is drawn or hit,
// and rects already stored there keep their old values.
void UiSystem::Visit(Object& object, const Node& parent, bool root, const CanvasPass& pass) {
    if (!object.ActiveInHierarchy() || object.IsDestroying()) return;
    Node node = parent;
    RectTransform* rt = object.GetComponent<RectTransform>();
    if (!root) {
        // A canvas further down is a root of its own, drawn in its own sort order.
        if (const Canvas* nested = object.GetComponent<Canvas>(); nested && nested->IsActiveAndEnabled()) return;
        const UiRect rect = rt ? rt->RectInParent(parent.rect) : parent.rect;
        const glm::vec2 pivot = rt ? rt->Pivot() : glm::vec2(0.5f);
        const glm::vec2 scale(object.GetTransform().LocalScale());
        // Scaling about the pivot P: local -> parent is P + s (x - P).
        const glm::vec2 pivotPoint = rect.min + pivot * rect.Size();
        // With a rect from x = 100 to 300, pivot 0.5, scale 0.5 and an unscaled parent, the pivot
        // point is 200 and the offset 200 * (1 - 0.5) = 100. The edges land at 100 + 0.5 * 100 =
        // 150 and 100 + 0.5 * 300 = 250, still centred on 200.
        node.offset = parent.offset + parent.scale * pivotPoint * (glm::vec2(1.0f) - scale);
        node.scale = parent.scale * scale;
        node.rect = rect;
    }
    if (const CanvasGroup* group = object.GetComponent<CanvasGroup>()) node.group = group->Combine(parent.group);

    const glm::vec2 a = node.offset + node.scale * node.rect.min;
    const glm::vec2 b = node.offset + node.scale * node.rect.max;
    // A negative scale swaps the two corners. Sorting them keeps min below max, which Contains
    // relies on.
    const UiRect canvasRect{glm::min(a, b), glm::max(a, b)};
    const auto screenHeight = static_cast<float>(m_Screen.y);
    // Flips y, so the canvas top becomes the screen min. At height 1080 and scale 2, a rect from y
    // = 10 to 60 becomes 1080 - 120 = 960 to 1080 - 20 = 1060.
    const UiRect screenRect{{canvasRect.min.x * pass.scale, screenHeight - canvasRect.max.y * pass.scale},
                            {canvasRect.max.x * pass.scale, screenHeight - canvasRect.min.y * pass.scale}};
    if (rt) {
        rt->m_LocalRect = node.rect;
        rt->m_CanvasRect = canvasRect;
        rt->m_ScreenRect = screenRect;
        rt->m_CanvasScale = pass.scale;
    }

    // An object at zero alpha adds neither drawing nor hits, so an invisible control cannot
    // swallow a click. Its children are still visited.
    if (node.group.alpha > 0.0f) {
        for (const auto& component : object.Components()) {
            if (component.get() == rt) continue;  // never a graphic; spares a dynamic_cast on most objects
            auto* graphic = dynamic_cast<Graphic*>(component.get());
            if (!graphic || !graphic->IsActiveAndEnabled() || graphic->IsDestroying()) continue;
            if (pass.out) {
                const UiDrawContext context{*pass.out, m_Atlas, screenRect, node.rect.Size(), glm::abs(node.scale), pass.scale,
                                            node.group.alpha};
                graphic->Populate(context);
            }
            // Does not depend on pass.out, so a layout that draws nothing still refreshes the hit
            // list.
            if (graphic->RaycastTarget() && node.group.blocksRaycasts)
                m_Hits.push_back({graphic, pass.canvas, screenRect});
        }
    }
    // Children come after the object's own graphics, so they draw over them and are found first by
    // Hit, which searches from the back.
    for (Object* child : object.Children()) Visit(*child, node, false, pass);
}

const UiSystem::HitEntry* UiSystem::Hit(glm::vec2 position) const {
    for (auto it = m_Hits.rbegin(); it != m_Hits.rend(); ++it) {
        if (!it->screenRect.Contains(position)) continue;
        // A handler earlier in this frame may have switched it off since the layout.
        const Graphic* graphic = it->graphic.Get();
        if (!graphic || !Alive(*graphic) || !graphic->RaycastTarget()) continue;
        return &*it;
    }
    return nullptr;
}

Graphic* UiSystem::Raycast(glm::vec2 position) const {
    const HitEntry* hit = Hit(position);
    return hit ? hit->graphic.Get() : nullptr;
}

// Climbs from the graphic, so a label or icon inside a button resolves to the button. A handler
// that is switched off is passed over in favour of one higher up. The canvas object itself is
// still searched before the climb stops; with no canvas given it runs to the top of the tree.
PointerHandler* UiSystem::HandlerFor(const Graphic& graphic, const Canvas* canvas) {
    const Object* stop = canvas ? &canvas->GetObject() : nullptr;
    for (const Object* o = &graphic.GetObject(); o; o = o->Parent()) {
        for (const auto& component : o->Components())
            if (auto* handler = dynamic_cast<PointerHandler*>(component.get()); handler && Alive(*handler)) return handler;
        if (o == stop) break;
    }
    return nullptr;
}

bool UiSystem::BlocksLook(const HitEntry* hit) const {
    if (!hit) return false;
    const Graphic* graphic = hit->graphic.Get();
    if (!graphic) return false;
    const PointerHandler* handler = HandlerFor(*graphic, hit->canvas.Get());
    // A graphic with no handler, such as a plain panel, blocks looking just as a button does.
    return !handler || !handler->IsLookSurface();
}

PointerInput::Target UiSystem::TargetAt(glm::vec2 position) const {
    const HitEntry* hit = Hit(position);
    if (!hit) return PointerInput::Target::View;
    return BlocksLook(hit) ? PointerInput::Target::Control : PointerInput::Target::LookSurface;
}

bool UiSystem::PointerOverUi(int pointerId) const {
    const TrackedPointer* pointer = FindPointer(pointerId);
    return pointer && pointer->overUi;
}

bool UiSystem::IsPointerHeld(int pointerId) const {
    const TrackedPointer* pointer = FindPointer(pointerId);
    return pointer && pointer->handler.Get() != nullptr;
}

UiSystem::TrackedPointer* UiSystem::FindPointer(int id) {
    for (TrackedPointer& p : m_Pointers)
        if (p.id == id) return &p;
    return nullptr;
}

const UiSystem::TrackedPointer* UiSystem::FindPointer(int id) const {
    for (const TrackedPointer& p : m_Pointers)
        if (p.id == id) return &p;
    return nullptr;
}

float UiSystem::CanvasScaleOf(const TrackedPointer& pointer) const {
    const Canvas* canvas = pointer.canvas.Get();
    return canvas ? canvas->ScaleFor(m_Screen) : 1.0f;
}

PointerEventData UiSystem::EventData(const TrackedPointer& pointer, glm::vec2 delta) const {
    PointerEventData data;
    data.pointerId = pointer.id;
    data.position = pointer.position;
    data.delta = delta;
    data.pressPosition = pointer.pressPosition;
    data.canvasScale = CanvasScaleOf(pointer);
    return data;
}

// Asks for the group state afresh instead of trusting the last layout, so a group that stopped
// taking input ends the hold at the next check.
bool UiSystem::StillTakesPointer(const TrackedPointer& pointer) const {
    const PointerHandler* handler = pointer.handler.Get();
    const Graphic* graphic = pointer.graphic.Get();
    const Canvas* canvas = pointer.canvas.Get();
    return handler && graphic && canvas && Alive(*handler) && Alive(*graphic) && Alive(*canvas) && graphic->RaycastTarget() &&
           CanvasGroup::StateAt(graphic->GetObject()).TakesPointer();
}

void UiSystem::CancelHolds(bool all) {
    for (std::size_t i = 0; i < m_Pointers.size(); ++i) {
        TrackedPointer& pointer = m_Pointers[i];
        // Tests the id and not Get(), which can be null when the handler is gone. Such a hold
        // still has to be let go, only with nobody to notify.
        if (!pointer.handler.Id().index) continue;
        if (!all && StillTakesPointer(pointer)) continue;
        PointerHandler* handler = pointer.handler.Get();
        const PointerEventData data = EventData(pointer, glm::vec2(0.0f));
        // Let go first: the pointer stays down but goes nowhere until it is lifted.
        pointer.handler.Reset();
        pointer.graphic.Reset();
        if (handler) handler->OnPointerCancel(data);
    }
}

// Applies one event to the tracked pointer with its id. Down binds the pointer to a handler, Move
// drags that handler or lets the mouse hover, and Up releases it. Wherever a handler is called,
// the pointer is either not used afterwards or looked up again by id.
void UiSystem::Deliver(const PointerEvent& event) {
    const bool mouse = event.pointerId == PointerEvent::kMousePointerId;
    TrackedPointer* pointer = FindPointer(event.pointerId);
    switch (event.kind) {
    case PointerEvent::Kind::Down: {
        if (!pointer) {
            m_Pointers.push_back({});
            pointer = &m_Pointers.back();
            pointer->id = event.pointerId;
        }
        if (pointer->down) {  // the Up went missing: end the old press before starting anew
            if (PointerHandler* old = pointer->handler.Get()) {
                const PointerEventData data = EventData(*pointer, glm::vec2(0.0f));
                pointer->handler.Reset();
                old->OnPointerCancel(data);
                pointer = FindPointer(event.pointerId);
            }
        }
        m_Focus.PointerUsed();
        pointer->position = pointer->pressPosition = event.position;
        pointer->down = true;
        pointer->handler.Reset();
        pointer->graphic.Reset();
        pointer->canvas.Reset();
        const HitEntry* hit = Hit(event.position);
        // Fixed at the press and kept until release; BeginFrame reads it for pointers that are
        // down, wherever they have moved since.
        pointer->downOnUi = BlocksLook(hit);
        if (!hit) return;
        Graphic* graphic = hit->graphic.Get();
        PointerHandler* handler = HandlerFor(*graphic, hit->canvas.Get());
        if (!handler) return;  // a plain panel: it swallows the pointer, nothing reacts
        // The binding is complete before OnPointerDown runs, so a handler that asks IsPointerHeld
        // already gets true.
        pointer->handler = handler;
        pointer->graphic = graphic;
        pointer->canvas = hit->canvas;
        handler->OnPointerDown(EventData(*pointer, glm::vec2(0.0f)));
        return;
    }
    case PointerEvent::Kind::Move: {
        bool moved = false;
        if (!pointer) {
            if (!mouse) return;  // a finger we never saw go down
            m_Pointers.push_back({});
            pointer = &m_Pointers.back();
            pointer->id = event.pointerId;
            pointer->position = event.position;
            // The position was just set to the event's, so the delta below is zero. Without this
            // flag the mouse's first appearance would not count as movement.
            moved = true;
        }
        const glm::vec2 delta = event.position - pointer->position;
        moved = moved || delta != glm::vec2(0.0f);
        pointer->position = event.position;
        // A motion event that goes nowhere (a window appearing under a still mouse) is no use.
        if (moved) m_Focus.PointerUsed();
        if (PointerHandler* handler = pointer->handler.Get(); handler && pointer->down) {
            handler->OnPointerDrag(EventData(*pointer, delta));
            return;
        }
        if (mouse && moved && !pointer->down) HoverFocus(*pointer);
        return;
    }
    case PointerEvent::Kind::Up: {
        if (!pointer) return;
        const glm::vec2 delta = event.position - pointer->position;
        pointer->position = event.position;
        if (pointer->down) {
            pointer->down = false;
            pointer->downOnUi = false;
            if (PointerHandler* handler = pointer->handler.Get()) {
                PointerEventData data = EventData(*pointer, delta);
                const HitEntry* hit = Hit(event.position);
                // Compares handlers and not graphics: releasing over a button's label after
                // pressing its background still counts, while sliding off before letting go does
                // not.
                data.releasedOverHandler = hit && hit->graphic && HandlerFor(*hit->graphic.Get(), hit->canvas.Get()) == handler;
                pointer->handler.Reset();
                pointer->graphic.Reset();
                handler->OnPointerUp(data);
                pointer = FindPointer(event.pointerId);
            }
        }
        // The subtraction turns the entry's address into an index. The mouse keeps its entry so
        // that it can go on hovering.
        if (pointer && !mouse) m_Pointers.erase(m_Pointers.begin() + (pointer - m_Pointers.data()));
        return;
    }
    }
}

void UiSystem::HoverFocus(const TrackedPointer& pointer) {
    const HitEntry* hit = Hit(pointer.position);
    const Graphic* graphic = hit ? hit->graphic.Get() : nullptr;
    if (!graphic) return;
    // HandlerFor may return null or a handler that is not a Selectable; the cast gives null for
    // both.
    auto* selectable = dynamic_cast<Selectable*>(HandlerFor(*graphic, hit->canvas.Get()));
    if (selectable && selectable->Navigable() && selectable->IsInteractable()) m_Focus.Hover(*selectable);
}

bool UiSystem::IsCandidate(const Selectable& selectable, glm::vec2& centre) const {
    if (!Alive(selectable) || !selectable.Navigable() || !selectable.IsInteractable()) return false;
    // A control without a rect of its own fills its parent's.
    const RectTransform* rect = nullptr;
    for (const Object* o = &selectable.GetObject(); o && !rect; o = o->Parent()) rect = o->GetComponent<RectTransform>();
    if (!rect) return false;
    // In front: what a click at its centre would land on is the control or a part of it. The
    // hit list and the rect come from the same layout, so a control the layout did not reach
    // (its canvas off, its group faded out) is never landed on.
    centre = rect->ScreenRect().Center();
    const HitEntry* hit = Hit(centre);
    const Graphic* graphic = hit ? hit->graphic.Get() : nullptr;
    if (!graphic) return false;
    const Object& landed = graphic->GetObject();
    const Object& own = selectable.GetObject();
    return &landed == &own || landed.IsChildOf(&own);
}

void UiSystem::CollectCandidates() {
    m_Candidates.clear();
    glm::vec2 centre(0.0f);
    // The order of this list settles ties, because the focus search keeps the earlier of two equal
    // candidates.
    for (Selectable* selectable : Selectable::Enabled())
        if (IsCandidate(*selectable, centre)) m_Candidates.push_back({selectable, centre});
}

void UiSystem::RefreshFocusReach() {
    const Selectable* focused = m_Focus.Focused();
    if (!focused) return;
    glm::vec2 centre(0.0f);
    m_Focus.SetFocusedReachable(IsCandidate(*focused, centre));
}

void UiSystem::Navigate(bool laidOut) {
    Input* input = m_InputSource ? m_InputSource : Input::Current();
    // Assigned before the null check, so a cancel from an earlier frame does not linger once there
    // is no input.
    m_CancelPressed = input && input->PressPending(ui_controls::kCancel);
    if (!input) return;
    const bool submit = input->PressPending(ui_controls::kSubmit);
    bool moved = false;
    // The index is cast to a MoveDirection below, so kDirections has to list its controls in the
    // order of that enum.
    for (std::size_t i = 0; i < ui_controls::kDirections.size(); ++i) {
        if (!input->PressPending(ui_controls::kDirections[i])) continue;
        if (!laidOut || moved) {
            // Once more after a move: a slider's handler may have opened or closed a panel.
            LayoutAll(nullptr);
            laidOut = true;
        }
        CollectCandidates();
        m_Focus.Move(static_cast<MoveDirection>(i), m_Candidates);
        moved = true;
    }
    // Submit comes after the directions: if both are pressed in one frame, it goes to the control
    // the move ended on.
    if (!submit) return;
    if (!laidOut || moved) LayoutAll(nullptr);
    CollectCandidates();
    m_Focus.Submit(m_Candidates);
}

void UiSystem::BeginFrame() {
    const PointerInput* source = m_PointerSource ? m_PointerSource : PointerInput::Current();
    // A copy would allocate; handlers only ever push to the source's next frame, not this list.
    const std::vector<PointerEvent>* events = source ? &source->Events() : nullptr;
    const bool anyEvents = events && !events->empty();
    // A resting mouse has no events but still needs a fresh hit list, because a panel may have
    // opened or closed under it.
    const bool laidOut = anyEvents || !m_Pointers.empty();
    if (laidOut) LayoutAll(nullptr);
    // Runs before delivery, so a drag is not sent to a control that was hidden since the last
    // frame.
    CancelHolds(false);
    if (events)
        for (const PointerEvent& event : *events) Deliver(event);

    m_AnyPointerOverUi = false;
    for (TrackedPointer& pointer : m_Pointers) {
        pointer.overUi = pointer.down ? pointer.downOnUi : BlocksLook(Hit(pointer.position));
        m_AnyPointerOverUi = m_AnyPointerOverUi || pointer.overUi;
    }
    // After the pointers: a press that comes after a click shows the focus. A pointer's handler
    // may have changed the UI since the layout (a click opened a panel): then lay out again.
    Navigate(laidOut && !anyEvents);
}

void UiSystem::EndFrame() {
    m_Overlay.Clear();
    LayoutAll(&m_Overlay);
    // Records the size so that OverlayFor returns this overlay as it is when the frame is drawn at
    // the same size.
    m_OverlayScreen = m_Screen;
    CancelHolds(false);
    // Drawn from the next frame on: a panel that opened this frame covers the old focus anyway.
    RefreshFocusReach();
}

}  // namespace engine

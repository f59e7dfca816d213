/*
 * Keeps running coroutines as entries in one list and recycles their frames through free lists.
 * Start runs a routine to its first suspension, and Update then checks each entry's wait once per
 * frame and resumes those that are ready. Stopping only marks an entry dead. Compact destroys the
 * frames and erases the entries after the update or resume in progress has ended, so indices stay
 * valid and a routine can stop itself.
 */
#include "engine/core/Routine.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

namespace {

/// Free lists of coroutine frames by size class (64-byte steps up to 2 KiB). Main thread only,
/// like everything that runs routines; frames are never returned to the system.
constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kFrameClasses = 32;

// The link is stored inside the freed frame itself, so the lists need no memory of their own.
struct FreeFrame {
    FreeFrame* next;
};

FreeFrame* g_FreeFrames[kFrameClasses] = {};

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    // Rounds up to whole steps: 100 bytes gives class 2, a 128-byte block that any later frame of
    // 65 to 128 bytes can reuse. From 1985 bytes on the class is 32 or more, and the request
    // bypasses the pool.
    const std::size_t sizeClass = (size + kFrameStep - 1) / kFrameStep;
    if (sizeClass >= kFrameClasses) return ::operator new(size);
    if (FreeFrame* frame = g_FreeFrames[sizeClass]) {
        g_FreeFrames[sizeClass] = frame->next;
        return frame;
    }
    return ::operator new(sizeClass * kFrameStep);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    // Must match the computation in operator new; otherwise a block could land in the list of a
    // larger class and be handed out too small.
    const std::size_t sizeClass = (size + kFrameStep - 1) / kFrameStep;
    if (sizeClass >= kFrameClasses) {
        ::operator delete(frame);
        return;
    }
    auto* free = static_cast<FreeFrame*>(frame);
    free->next = g_FreeFrames[sizeClass];
    g_FreeFrames[sizeClass] = free;
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (m_Handle) m_Handle.destroy();
        m_Handle = other.m_Handle;
        other.m_Handle = {};
    }
    return *this;
}

Routine::~Routine() {
    if (m_Handle) m_Handle.destroy();
}

void RoutineHandle::Stop() const {
    if (Engine* e = Engine::Current()) e->Routines().Stop(m_Id);
}

bool RoutineHandle::IsRunning() const {
    Engine* e = Engine::Current();
    return e && e->Routines().IsRunning(m_Id);
}

RoutineRunner::~RoutineRunner() {
    for (Entry& e : m_Entries)
        if (e.handle) e.handle.destroy();
}

RoutineHandle RoutineRunner::Start(Routine routine, HandleId owner) {
    Entry entry;
    entry.handle = routine.Release();
    entry.owner = owner;
    entry.id = m_NextId++;
    // An empty routine yields a default handle with id 0. Ids are issued from 1, so that handle
    // matches no entry.
    if (!entry.handle) return {};
    const std::uint64_t id = entry.id;
    m_Entries.push_back(std::move(entry));
    // Run to the first suspension right away, as a caller expects.
    Resume(m_Entries.back());
    // Frees a routine that finished during its first run, unless an outer update or resume is
    // still using the list.
    if (!m_Updating && m_Resuming == 0) Compact();
    return RoutineHandle(id);
}

void RoutineRunner::Resume(Entry& entry) {
    // `entry` may move while the routine runs (it can start routines of its own), so work on copies.
    Routine::Handle handle = entry.handle;
    const std::uint64_t id = entry.id;
    // A count and not a flag, because a running routine can start another, which nests a second
    // resume inside the first.
    ++m_Resuming;
    handle.resume();
    --m_Resuming;
    auto it = std::find_if(m_Entries.begin(), m_Entries.end(), [id](const Entry& e) { return e.id == id; });
    if (it == m_Entries.end()) return;
    it->suspendedFrame = Time::FrameCount();
    // A finished coroutine rests at its final suspension point, so its frame still exists until
    // Compact destroys it.
    if (handle.done()) it->dead = true;
}

void RoutineRunner::Stop(std::uint64_t id) {
    for (Entry& e : m_Entries)
        if (e.id == id) e.dead = true;
    if (!m_Updating && m_Resuming == 0) Compact();
}

void RoutineRunner::StopOwnedBy(HandleId owner) {
    for (Entry& e : m_Entries)
        if (e.owner == owner) e.dead = true;
    if (!m_Updating && m_Resuming == 0) Compact();
}

bool RoutineRunner::IsRunning(std::uint64_t id) const {
    return std::any_of(m_Entries.begin(), m_Entries.end(), [id](const Entry& e) { return e.id == id && !e.dead; });
}

std::size_t RoutineRunner::Count() const {
    return static_cast<std::size_t>(std::count_if(m_Entries.begin(), m_Entries.end(), [](const Entry& e) { return !e.dead; }));
}

void RoutineRunner::Update(std::uint64_t frame, double deltaTime, double unscaledDeltaTime) {
    m_Updating = true;
    // New routines appended while resuming are run first in the next frame.
    const std::size_t count = m_Entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& entry = m_Entries[i];
        if (entry.dead || entry.suspendedFrame == frame) continue;
        auto* owner = static_cast<Component*>(Tracked::Resolve(entry.owner));
        // An inactive object ends its routines here instead of pausing them; reactivating it does
        // not bring them back.
        if (!owner || owner->IsDestroying() || !owner->GetObject().ActiveInHierarchy()) {
            entry.dead = true;
            continue;
        }
        RoutineWait& wait = entry.handle.promise().wait;
        bool ready = false;
        switch (wait.kind) {
        case RoutineWait::Kind::NextFrame: ready = true; break;
        case RoutineWait::Kind::Seconds:
            wait.seconds -= deltaTime;
            // The tolerance absorbs rounding: taking 0.1 from 1.0 ten times leaves about 1.4e-16,
            // which would otherwise cost one more frame.
            ready = wait.seconds <= 1e-9;
            break;
        case RoutineWait::Kind::RealSeconds:
            wait.seconds -= unscaledDeltaTime;
            ready = wait.seconds <= 1e-9;
            break;
        // An empty condition counts as fulfilled, as calling an empty std::function would throw.
        case RoutineWait::Kind::Until: ready = !wait.until || wait.until(); break;
        }
        // Indexed afresh, because a condition that starts a routine can reallocate the vector and
        // leave `entry` dangling.
        if (ready) Resume(m_Entries[i]);
    }
    m_Updating = false;
    Compact();
}

void RoutineRunner::Compact() {
    auto dead = [](const Entry& e) { return e.dead; };
    if (std::none_of(m_Entries.begin(), m_Entries.end(), dead)) return;
    for (Entry& e : m_Entries)
        if (e.dead && e.handle) {
            // An entry does not own its coroutine, so erasing it without this call would leak the
            // frame.
            e.handle.destroy();
            e.handle = {};
        }
    m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(), dead), m_Entries.end());
}

}  // namespace engine

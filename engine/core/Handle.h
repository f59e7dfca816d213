#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

/// A generational id: index into the process-wide handle table plus the generation the slot had
/// when the target was registered. Index 0 is never used, so a default id is empty.
struct HandleId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    friend bool operator==(HandleId, HandleId) = default;
};

/// One entry of the handle table: what lives at an index, and its generation.
struct HandleSlot {
    class Tracked* target = nullptr;
    std::uint32_t generation = 1;
    std::uint32_t nextFree = 0;
};

/// Base of everything that can be referred to across frames (objects and components).
/// Registers itself in the handle table on construction and frees its slot on destruction,
/// which bumps the slot's generation so every outstanding Ref reads empty.
class Tracked {
public:
    Tracked();
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked();

    HandleId Id() const { return m_Id; }

    /// The live object with this id, or nullptr once it has been freed. Inline: every read of a
    /// Ref comes here, thousands of times a frame.
    static Tracked* Resolve(HandleId id) {
        if (id.index == 0 || id.index >= s_SlotCount) return nullptr;
        const HandleSlot& slot = s_Slots[id.index];
        return slot.generation == id.generation ? slot.target : nullptr;
    }
    /// Objects and components alive now, in any scene or none; a soak watches it for growth.
    static std::size_t LiveCount();

private:
    /// The table's slots as of its latest growth (main thread only, like the table).
    inline static const HandleSlot* s_Slots = nullptr;
    inline static std::uint32_t s_SlotCount = 0;

    HandleId m_Id;
};

/// Weak reference to an object or component. Reads empty once the target is destroyed (freed at
/// the end of the frame in which Destroy was called). Cheap to copy; never owns.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : m_Id(target ? static_cast<const Tracked*>(target)->Id() : HandleId{}) {}

    T* Get() const { return static_cast<T*>(Tracked::Resolve(m_Id)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { m_Id = {}; }
    HandleId Id() const { return m_Id; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    HandleId m_Id;
};

}  // namespace engine

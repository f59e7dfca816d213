/*
 * Gives each tracked object a slot and a generation, reusing freed slots through a list threaded
 * along nextFree, where 0 ends the list.
 */
#include "engine/core/Handle.h"

#include <cassert>
#include <vector>

namespace engine {
namespace {

/// Process-wide and main-thread only. Slot 0 stays unused so HandleId{} is always empty.
struct HandleTable {
    std::vector<HandleSlot> slots{1};
    std::uint32_t freeHead = 0;
    std::size_t live = 0;

    HandleId Add(Tracked* target) {
        std::uint32_t index = freeHead;
        if (index != 0) {
            freeHead = slots[index].nextFree;
        } else {
            index = static_cast<std::uint32_t>(slots.size());
            slots.emplace_back();
        }
        slots[index].target = target;
        ++live;
        return {index, slots[index].generation};
    }

    void Remove(HandleId id) {
        assert(id.index != 0 && id.index < slots.size());
        HandleSlot& slot = slots[id.index];
        slot.target = nullptr;
        // If the object with id {5, 1} dies, slot 5 moves to generation 2 and its next tenant gets
        // {5, 2}, so the old id no longer matches.
        ++slot.generation;
        if (slot.generation == 0) slot.generation = 1;
        slot.nextFree = freeHead;
        freeHead = id.index;
        --live;
    }
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

}  // namespace

Tracked::Tracked() : m_Id(Table().Add(this)) {
    const HandleTable& table = Table();
    // Adding a slot may have moved the array, and Resolve reads these cached copies, so they are
    // refreshed after every Add.
    s_Slots = table.slots.data();
    s_SlotCount = static_cast<std::uint32_t>(table.slots.size());
}

Tracked::~Tracked() { Table().Remove(m_Id); }

std::size_t Tracked::LiveCount() { return Table().live; }

}  // namespace engine

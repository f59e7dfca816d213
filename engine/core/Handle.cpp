#include "engine/core/Handle.h"

#include <cassert>
#include <vector>

namespace engine {
namespace {

struct Slot {
    Tracked* target = nullptr;
    std::uint32_t generation = 1;
    std::uint32_t nextFree = 0;
};

/// Process-wide and main-thread only. Slot 0 stays unused so HandleId{} is always empty.
struct HandleTable {
    std::vector<Slot> slots{1};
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
        Slot& slot = slots[id.index];
        slot.target = nullptr;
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

Tracked::Tracked() : m_Id(Table().Add(this)) {}

Tracked::~Tracked() { Table().Remove(m_Id); }

Tracked* Tracked::Resolve(HandleId id) {
    HandleTable& table = Table();
    if (id.index == 0 || id.index >= table.slots.size()) return nullptr;
    const Slot& slot = table.slots[id.index];
    return slot.generation == id.generation ? slot.target : nullptr;
}

std::size_t Tracked::LiveCount() { return Table().live; }

}  // namespace engine

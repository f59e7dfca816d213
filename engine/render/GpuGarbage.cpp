/*
 * Fans each death out at once into one entry per live owner, so an owner can later take its own
 * entries and leave the others' queued. Registration decides who hears of a death: with no live
 * owner a release queues nothing, and an owner registered later gets no earlier deaths. All calls
 * work on one process-wide state.
 */
#include "engine/render/GpuGarbage.h"

#include <algorithm>

namespace engine {
namespace {

struct State {
    std::vector<GpuGarbage::Entry> entries;
    std::vector<std::uint32_t> liveOwners;
    std::uint32_t nextOwner = 1;
};

// Never destroyed: textures held by statics may die after any other static.
State& Shared() {
    static State* state = new State();
    return *state;
}

}  // namespace

void GpuGarbage::Release(Kind kind, std::uint64_t id) {
    State& s = Shared();
    for (std::uint32_t owner : s.liveOwners) s.entries.push_back({owner, kind, id});
}

// Appends to the caller's vector without clearing it; the second pass drops the same entries, so
// each is handed over once.
void GpuGarbage::Take(std::uint32_t owner, std::vector<Entry>& out) {
    auto& entries = Shared().entries;
    for (const Entry& e : entries)
        if (e.owner == owner) out.push_back(e);
    std::erase_if(entries, [owner](const Entry& e) { return e.owner == owner; });
}

std::uint32_t GpuGarbage::RegisterOwner() {
    State& s = Shared();
    const std::uint32_t owner = s.nextOwner++;
    s.liveOwners.push_back(owner);
    return owner;
}

void GpuGarbage::UnregisterOwner(std::uint32_t owner) {
    State& s = Shared();
    std::erase(s.liveOwners, owner);
    std::erase_if(s.entries, [owner](const Entry& e) { return e.owner == owner; });
}

bool GpuGarbage::IsLive(std::uint32_t owner) {
    const auto& live = Shared().liveOwners;
    return std::find(live.begin(), live.end(), owner) != live.end();
}

}  // namespace engine

#pragma once

#include <cstddef>
#include <vector>

namespace engine {

/// The live members of one kind of component (cameras, lights, drawables) that are active and
/// enabled, so the renderer walks a short list instead of every object. Members add themselves
/// in OnEnable and remove themselves in OnDisable and their destructor; order is not kept.
template <typename T>
class ComponentRegistry {
public:
    static const std::vector<T*>& Members() { return List(); }

    static void Add(T* member, std::size_t& slot) {
        if (slot != kNone) return;
        slot = List().size();
        List().push_back(member);
    }

    static void Remove(std::size_t& slot) {
        if (slot == kNone) return;
        auto& list = List();
        list[slot] = list.back();
        list[slot]->RegistrySlot() = slot;
        list.pop_back();
        slot = kNone;
    }

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

private:
    static std::vector<T*>& List() {
        static std::vector<T*>* list = new std::vector<T*>();
        return *list;
    }
};

}  // namespace engine

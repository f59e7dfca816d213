/*
 * Finds parameter values by id, with the getters going through Find and IndexOf. The getters do
 * not check the type: each reads its own field, so GetFloat on an Int returns `number`, not
 * `integer`.
 */
#include "engine/anim/AnimatorParameters.h"

namespace engine {

int AnimatorParameters::IndexOf(int id) const {
    for (std::size_t i = 0; i < m_Values.size(); ++i)
        if (m_Values[i].id == id) return static_cast<int>(i);
    return -1;
}

const AnimatorParameters::Value* AnimatorParameters::Find(int id) const {
    const int index = IndexOf(id);
    return index < 0 ? nullptr : &m_Values[static_cast<std::size_t>(index)];
}

AnimatorParameters::Value* AnimatorParameters::Find(int id) {
    const int index = IndexOf(id);
    // Points into the vector, so a later Add or Clear can leave the pointer dangling.
    return index < 0 ? nullptr : &m_Values[static_cast<std::size_t>(index)];
}

float AnimatorParameters::GetFloat(int id) const {
    const Value* v = Find(id);
    return v ? v->number : 0.0f;
}

int AnimatorParameters::GetInt(int id) const {
    const Value* v = Find(id);
    return v ? v->integer : 0;
}

bool AnimatorParameters::GetBool(int id) const {
    const Value* v = Find(id);
    return v && v->flag;
}

}  // namespace engine

#pragma once

#include "engine/anim/AnimatorParameterType.h"

#include <string>
#include <vector>

namespace engine {

/// The parameter values of one animator, in the order its controller declares them. Lookups by
/// id walk the list: controllers have a handful of parameters.
class AnimatorParameters {
public:
    struct Value {
        int id = 0;
        AnimatorParameterType type = AnimatorParameterType::Float;
        float number = 0.0f;  // Float
        int integer = 0;      // Int
        bool flag = false;    // Bool, Trigger
    };

    void Clear() { m_Values.clear(); }
    void Add(const Value& value) { m_Values.push_back(value); }

    /// Index of the parameter with this id, or -1.
    int IndexOf(int id) const;
    const Value* Find(int id) const;
    Value* Find(int id);
    const Value& At(int index) const { return m_Values[static_cast<std::size_t>(index)]; }
    Value& At(int index) { return m_Values[static_cast<std::size_t>(index)]; }
    int Count() const { return static_cast<int>(m_Values.size()); }

    /// Zero, false or the value; a parameter that does not exist reads as its type's zero.
    float GetFloat(int id) const;
    int GetInt(int id) const;
    bool GetBool(int id) const;

private:
    std::vector<Value> m_Values;
};

}  // namespace engine

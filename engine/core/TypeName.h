#pragma once

#include <string>
#include <typeinfo>

namespace engine {

/// The class name of a type as written in code, without namespaces ("AudioManager").
std::string TypeNameOf(const std::type_info& type);

template <typename T>
const std::string& TypeName() {
    static const std::string name = TypeNameOf(typeid(T));
    return name;
}

}  // namespace engine

#include "engine/core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string TypeNameOf(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Keep the last component of a qualified name, ignoring template arguments.
    const std::size_t templ = name.find('<');
    const std::size_t colon = name.rfind("::", templ == std::string::npos ? std::string::npos : templ);
    if (colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

}  // namespace engine

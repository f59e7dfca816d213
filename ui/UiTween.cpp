#include "ui/UiTween.h"

#include <fmt/format.h>

namespace uitween {

std::string MinutesSeconds(float seconds) {
    const auto whole = static_cast<std::int32_t>(seconds);
    return fmt::format("{:02}:{:02}", whole / 60, whole % 60);
}

}  // namespace uitween

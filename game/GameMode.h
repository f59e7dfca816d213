#pragma once

#include <cstdint>

/// Mode of the current or next run. In HardCorde the evacuees differ in clothing colour and size.
enum class GameMode : std::int32_t { Normal = 0, HardCorde = 1 };

#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// The debug log. One process-wide switch turns all of it off (release builds of the host app do).
/// A sink may be installed to capture lines (tests read what the game logged).
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void SetEnabled(bool enabled);
    static bool Enabled();

    /// Replaces the sink; an empty sink restores printing to stderr. Returns the previous one.
    static Sink SetSink(Sink sink);

    static void Write(LogLevel level, std::string_view line);

    template <typename... Args>
    static void Info(fmt::format_string<Args...> format, Args&&... args) {
        if (Enabled()) Write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Warning(fmt::format_string<Args...> format, Args&&... args) {
        if (Enabled()) Write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Error(fmt::format_string<Args...> format, Args&&... args) {
        if (Enabled()) Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
    }
};

}  // namespace engine

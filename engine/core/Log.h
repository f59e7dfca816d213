#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// The debug log. One process-wide switch turns all of it off; a second one turns off only the
/// Info lines (release builds of the game do, so warnings and errors still reach the player's log).
/// A sink may be installed to capture lines (tests read what the game logged).
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void SetEnabled(bool enabled);
    static bool Enabled();
    /// Info lines only; warnings and errors are not affected.
    static void SetDebugEnabled(bool enabled);
    static bool DebugEnabled();

    /// Replaces the sink; an empty sink restores printing to stderr. Returns the previous one.
    static Sink SetSink(Sink sink);

    static void Write(LogLevel level, std::string_view line);

    template <typename... Args>
    static void Info(fmt::format_string<Args...> format, Args&&... args) {
        if (Enabled() && DebugEnabled()) Write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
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

/*
 * Passes each line that survives two process-wide switches to the installed sink, or to stderr
 * when there is none.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace engine {
namespace {
bool g_Enabled = true;
bool g_DebugEnabled = true;
Log::Sink g_Sink;
}  // namespace

void Log::SetEnabled(bool enabled) { g_Enabled = enabled; }
bool Log::Enabled() { return g_Enabled; }
void Log::SetDebugEnabled(bool enabled) { g_DebugEnabled = enabled; }
bool Log::DebugEnabled() { return g_DebugEnabled; }

Log::Sink Log::SetSink(Sink sink) {
    Sink previous = std::move(g_Sink);
    g_Sink = std::move(sink);
    return previous;
}

void Log::Write(LogLevel level, std::string_view line) {
    if (!g_Enabled || (level == LogLevel::Info && !g_DebugEnabled)) return;
    if (g_Sink) {
        g_Sink(level, line);
        return;
    }
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    // A string_view need not end in a zero byte, so its length goes in as the precision that
    // bounds the read.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}

}  // namespace engine

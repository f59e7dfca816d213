#pragma once

#include <cstdint>

namespace engine {

/// The one-way channel to the application that hosts the game on a phone: it takes item codes and
/// statistics and decides what to show. Fire and forget; a failing call is passed on to the caller.
class HostChannel {
public:
    virtual ~HostChannel() = default;
    virtual void SendItemInfo(std::int32_t item) = 0;
    virtual void SendStatisticInfo(std::int32_t kill, std::int32_t headshoots) = 0;

    /// The host of this process, or null where there is none (the desktop). Not owned.
    static HostChannel* Current() { return s_Current; }
    static void Install(HostChannel* channel) { s_Current = channel; }

private:
    static inline HostChannel* s_Current = nullptr;
};

}  // namespace engine

/*
 * Hands item codes and a pair of statistic values to the host channel, with the logged item send
 * built on the unlogged one.
 */
#include "host/SendToAndroid.h"

#include "engine/core/Log.h"
#include "engine/platform/HostChannel.h"
#include "engine/platform/Platform.h"

SendToAndroid& SendToAndroid::Instance() {
    static SendToAndroid instance;
    return instance;
}

void SendToAndroid::SendToAndroidWithItemInfo(std::int32_t item) {
    engine::Log::Info("Call Android : {}", item);
    SendLiteralItem(item);
}

void SendToAndroid::SendToAndroidWithStatisticInfo(std::int32_t kill, std::int32_t headshoots) {
    if (!engine::Platform::IsAndroid()) return;
    // With no current channel the values are dropped: nothing is queued, retried or logged.
    if (engine::HostChannel* host = engine::HostChannel::Current()) host->SendStatisticInfo(kill, headshoots);
}

void SendToAndroid::SendLiteralItem(std::int32_t item) {
    if (!engine::Platform::IsAndroid()) return;
    if (engine::HostChannel* host = engine::HostChannel::Current()) host->SendItemInfo(item);
}

#pragma once

#include "engine/core/EngineSystem.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class Engine;

/// The host application's calls into the game: the host names a scene object and one of its
/// public operations, and passes one string (which an int operation reads as a decimal number).
///
/// Posting is thread-safe and works before any dispatcher exists: the host may call from any of
/// its threads. Calls wait in one process-wide queue and run on the main thread at the start of
/// the next frame (this system's BeginFrame, in the input phase), in the order they were posted.
/// A call to an object or operation nobody registered is logged once and dropped.
///
/// Components register their operations through Current() on the main thread and keep the
/// returned Registration as a member, so the operation goes when the component does.
class HostMessages final : public EngineSystem {
public:
    using StringHandler = std::function<void(const std::string&)>;
    using IntHandler = std::function<void(std::int32_t)>;

    /// Calls waiting at most; further posts are dropped (and logged once) until a frame drains
    /// them, so a host that calls in a loop while nothing drains cannot grow memory without end.
    static constexpr std::size_t kMaxPending = 1024;
    /// Bytes of an object name, an operation name or a message at most; longer calls are dropped.
    static constexpr std::size_t kMaxTextBytes = 64 * 1024;
    /// Distinct unknown targets logged at most, so a host spraying names cannot grow the record.
    static constexpr std::size_t kMaxLoggedUnknown = 256;

    /// Removes its operation from the dispatcher when destroyed; empty when default-made or moved
    /// from. Safe to outlive the dispatcher.
    class Registration {
    public:
        Registration() = default;
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration();
        void Reset();
        explicit operator bool() const { return m_Id != 0; }

    private:
        friend class HostMessages;
        struct Table;
        Registration(std::weak_ptr<Table> table, std::uint64_t id) : m_Table(std::move(table)), m_Id(id) {}
        std::weak_ptr<Table> m_Table;
        std::uint64_t m_Id = 0;
    };

    explicit HostMessages(Engine& engine);
    HostMessages(const HostMessages&) = delete;
    HostMessages& operator=(const HostMessages&) = delete;
    ~HostMessages() override;

    /// The dispatcher of the running engine, or null. Main thread only.
    static HostMessages* Current() { return s_Current; }

    /// Any thread. False when the call was dropped (too long, or the queue is full).
    static bool Post(std::string objectName, std::string methodName, std::string message);
    /// Drops every waiting call (tests, and a host that starts over).
    static void ClearPending();
    static std::size_t PendingCount();

    /// Main thread. A second registration of the same object and operation replaces the first
    /// until it goes; an int operation receives the message parsed as a signed 32-bit decimal
    /// (spaces around it allowed); a message that is not one is logged once and ignored.
    [[nodiscard]] Registration Register(std::string objectName, std::string methodName, StringHandler handler);
    [[nodiscard]] Registration Register(std::string objectName, std::string methodName, IntHandler handler);

    /// Runs the waiting calls. Calls posted while they run wait for the next frame.
    void Dispatch();

    /// The message as an int operation reads it: optional spaces, an optional sign, decimal
    /// digits, optional spaces, within the signed 32-bit range; nullopt otherwise.
    static std::optional<std::int32_t> ParseInt(std::string_view message);

    SystemPhase Phase() const override { return SystemPhase::Input; }
    void BeginFrame() override { Dispatch(); }

private:
    void LogOnce(const std::string& key, std::string_view what);

    static inline HostMessages* s_Current = nullptr;

    Engine& m_Engine;
    std::shared_ptr<Registration::Table> m_Table;
    std::set<std::string> m_Logged;
};

}  // namespace engine

/*
 * Carries calls from the host's threads into the game. Post appends to one mutex-guarded queue;
 * Dispatch takes the whole queue once a frame and runs each call through the table that Register
 * fills. A Registration holds only a weak pointer to that table and an id, so either side may be
 * destroyed first. The queue is the only part here that is locked: the table, the logged set and
 * the handlers belong to the main thread.
 */
#include "engine/platform/HostMessages.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>
#include <vector>

namespace engine {
namespace {

struct PendingCall {
    std::string objectName;
    std::string methodName;
    std::string message;
};

/// The process-wide queue: it outlives every dispatcher, so a host thread can always post.
struct PendingQueue {
    // Guards both fields below; every access in Post, ClearPending, PendingCount and Dispatch
    // takes it first.
    std::mutex mutex;
    std::vector<PendingCall> calls;
    /// Whether the overflow has been logged since the queue last had room.
    bool overflowLogged = false;
};

// A function-local static is built on first use, and C++ makes that construction thread-safe, so
// the first post may come from any thread.
PendingQueue& Queue() {
    static PendingQueue queue;
    return queue;
}

}  // namespace

// Owned by the dispatcher through a shared pointer. Each entry has one of its two handlers filled,
// depending on which Register overload made it, and Dispatch tells them apart by testing onString.
struct HostMessages::Registration::Table {
    struct Entry {
        std::uint64_t id;
        StringHandler onString;
        IntHandler onInt;
    };
    /// Object name, then operation name; the last entry of a list is the one that answers.
    std::map<std::string, std::map<std::string, std::vector<Entry>, std::less<>>, std::less<>> objects;
    // Starts at 1 because an id of 0 marks an empty Registration.
    std::uint64_t nextId = 1;

    // Searches every list, since a Registration knows its id but not its names. Emptied lists and
    // objects are erased too: Dispatch calls back() on any list it finds, and reports an unknown
    // object differently from an unknown operation.
    void Remove(std::uint64_t id) {
        for (auto object = objects.begin(); object != objects.end(); ++object) {
            for (auto method = object->second.begin(); method != object->second.end(); ++method) {
                auto& entries = method->second;
                const auto found = std::find_if(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; });
                if (found == entries.end()) continue;
                // Erasing keeps the order of the rest. With entries 1, 2 and 3, removing 3 lets 2
                // answer again, while removing 1 leaves 3 answering.
                entries.erase(found);
                if (entries.empty()) object->second.erase(method);
                if (object->second.empty()) objects.erase(object);
                // The loops must not go on, as the erasures above may have invalidated their
                // iterators.
                return;
            }
        }
    }
};

// The source's id becomes 0, so its destructor leaves the moved operation registered.
HostMessages::Registration::Registration(Registration&& other) noexcept
    : m_Table(std::move(other.m_Table)), m_Id(std::exchange(other.m_Id, 0)) {}

HostMessages::Registration& HostMessages::Registration::operator=(Registration&& other) noexcept {
    if (this != &other) {
        // The operation held so far is removed before the new one is taken over. The self check
        // above keeps a self-move from unregistering its own operation.
        Reset();
        m_Table = std::move(other.m_Table);
        m_Id = std::exchange(other.m_Id, 0);
    }
    return *this;
}

HostMessages::Registration::~Registration() { Reset(); }

void HostMessages::Registration::Reset() {
    if (m_Id == 0) return;
    // The lock yields null once the dispatcher is gone; there is then nothing left to remove.
    if (const std::shared_ptr<Table> table = m_Table.lock()) table->Remove(m_Id);
    m_Table.reset();
    m_Id = 0;
}

HostMessages::HostMessages(Engine& engine) : m_Engine(engine), m_Table(std::make_shared<Registration::Table>()) {
    s_Current = this;
    m_Engine.AddSystem(this);
}

HostMessages::~HostMessages() {
    m_Engine.RemoveSystem(this);
    // A dispatcher built later may already have taken this place, and it must stay current.
    if (s_Current == this) s_Current = nullptr;
}

bool HostMessages::Post(std::string objectName, std::string methodName, std::string message) {
    if (objectName.size() > kMaxTextBytes || methodName.size() > kMaxTextBytes || message.size() > kMaxTextBytes) {
        Log::Warning("Host call dropped: a name or message is over {} bytes", kMaxTextBytes);
        return false;
    }
    PendingQueue& queue = Queue();
    std::lock_guard lock(queue.mutex);
    if (queue.calls.size() >= kMaxPending) {
        // One warning per overflow: with 1024 calls waiting, the next five posts all return false
        // but only the first logs. Dispatch and ClearPending re-arm it.
        if (!queue.overflowLogged) {
            queue.overflowLogged = true;
            Log::Warning("Host calls dropped: {} are already waiting for the next frame", kMaxPending);
        }
        return false;
    }
    queue.calls.push_back({std::move(objectName), std::move(methodName), std::move(message)});
    return true;
}

void HostMessages::ClearPending() {
    PendingQueue& queue = Queue();
    std::lock_guard lock(queue.mutex);
    queue.calls.clear();
    queue.overflowLogged = false;
}

std::size_t HostMessages::PendingCount() {
    PendingQueue& queue = Queue();
    std::lock_guard lock(queue.mutex);
    return queue.calls.size();
}

HostMessages::Registration HostMessages::Register(std::string objectName, std::string methodName, StringHandler handler) {
    const std::uint64_t id = m_Table->nextId++;
    // Appending makes this the entry that answers, and keeps earlier ones beneath it for when it
    // goes.
    m_Table->objects[std::move(objectName)][std::move(methodName)].push_back({id, std::move(handler), {}});
    return Registration(m_Table, id);
}

HostMessages::Registration HostMessages::Register(std::string objectName, std::string methodName, IntHandler handler) {
    const std::uint64_t id = m_Table->nextId++;
    m_Table->objects[std::move(objectName)][std::move(methodName)].push_back({id, {}, std::move(handler)});
    return Registration(m_Table, id);
}

std::optional<std::int32_t> HostMessages::ParseInt(std::string_view message) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!message.empty() && isSpace(message.front())) message.remove_prefix(1);
    while (!message.empty() && isSpace(message.back())) message.remove_suffix(1);
    // from_chars takes '-' but not '+'.
    if (message.size() > 1 && message.front() == '+' && message[1] != '-') message.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(message.data(), message.data() + message.size(), value, 10);
    // The whole text must be consumed: " +12 " gives 12, while "12a" stops early, "+-5" keeps its
    // plus sign and 2147483648 is out of range, so all three give nullopt.
    if (error != std::errc{} || end != message.data() + message.size() || message.empty()) return std::nullopt;
    return value;
}

// The key decides what counts as a repeat; the text in `what` may differ. Once 256 keys are
// stored, new ones are dropped silently.
void HostMessages::LogOnce(const std::string& key, std::string_view what) {
    if (m_Logged.contains(key)) return;
    if (m_Logged.size() >= kMaxLoggedUnknown) return;
    m_Logged.insert(key);
    Log::Warning("Host call ignored: {}", what);
}

void HostMessages::Dispatch() {
    std::vector<PendingCall> calls;
    {
        PendingQueue& queue = Queue();
        std::lock_guard lock(queue.mutex);
        // Swapping under the lock lets the handlers run without it. A handler may therefore call
        // Post, which would otherwise lock the same mutex twice, and its call lands in the emptied
        // queue for the next Dispatch.
        calls.swap(queue.calls);
        queue.overflowLogged = false;
    }
    for (const PendingCall& call : calls) {
        // Looked up per call: an earlier call of this frame may have added or removed operations.
        const auto object = m_Table->objects.find(call.objectName);
        if (object == m_Table->objects.end()) {
            // The leading word keeps the three kinds of complaint apart in the one set.
            LogOnce("object\n" + call.objectName, fmt::format("no object '{}' takes host calls", call.objectName));
            continue;
        }
        const auto method = object->second.find(call.methodName);
        if (method == object->second.end()) {
            LogOnce("method\n" + call.objectName + '\n' + call.methodName,
                    fmt::format("object '{}' has no host operation '{}'", call.objectName, call.methodName));
            continue;
        }
        // A copy: the handler may remove its own registration while it runs.
        const Registration::Table::Entry entry = method->second.back();
        if (entry.onString) {
            entry.onString(call.message);
        } else if (const std::optional<std::int32_t> value = ParseInt(call.message)) {
            entry.onInt(*value);
        } else {
            // The key leaves out the message, so an operation that keeps receiving different bad
            // values is logged once.
            LogOnce("int\n" + call.objectName + '\n' + call.methodName,
                    fmt::format("'{}.{}' takes a whole number, not '{}'", call.objectName, call.methodName,
                                call.message.substr(0, 64)));
        }
    }
}

}  // namespace engine

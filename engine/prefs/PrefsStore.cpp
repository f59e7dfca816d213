#include "engine/prefs/PrefsStore.h"

#include "engine/core/AppIdentity.h"
#include "engine/core/FilePaths.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <chrono>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

namespace engine {
namespace {

static_assert(sizeof(int) == sizeof(std::int32_t), "preferences store ints as 32 bits");

// Objects keyed in a sorted map: inserting and finding stay logarithmic, so a file of many keys
// loads and saves in about linear time (an insertion-ordered object searches linearly).
using Json = nlohmann::json;

constexpr std::string_view kFloatSection = "float";
constexpr std::string_view kIntSection = "int";
constexpr std::string_view kStringSection = "string";
constexpr std::string_view kTempInfix = ".tmp-";
constexpr std::string_view kCorruptInfix = ".corrupt-";
constexpr std::string_view kLockSuffix = ".lock";
/// The log names at most this many dropped entries, then counts the rest.
constexpr std::size_t kMaxNamedProblems = 8;

/// Beyond this many kept copies a corrupt file is dropped instead; someone would have noticed.
constexpr int kMaxCorruptCopies = 100;
/// Our own files nest three levels; the bound keeps deep documents from exhausting the stack
/// when unknown sections are written back.
constexpr int kMaxJsonDepth = 64;

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

bool Identical(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
bool Identical(std::int32_t a, std::int32_t b) { return a == b; }
bool Identical(const std::string& a, const std::string& b) { return a == b; }

enum class ReadResult { Read, Missing, Failed };

/// Reads at most `limit + 1` bytes so an oversized file is recognised without reading all of it.
/// Only a regular file is opened, without blocking: a FIFO or a device at the path is never read
/// (opening a FIFO would wait for a writer for ever).
ReadResult ReadBounded(const std::filesystem::path& file, std::size_t limit, std::string& text, std::string& error) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        // ENOTDIR: a part of the path is a plain file, so there is no such file either; the first
        // save reports the real problem.
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
        error = ErrnoText(errno);
        return ReadResult::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "it is not a regular file";
        return ReadResult::Failed;
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = ErrnoText(errno);
        return ReadResult::Failed;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {  // swapped since the check above
        error = "it is not a regular file";
        ::close(fd);
        return ReadResult::Failed;
    }
    text.clear();
    std::array<char, 16384> chunk{};
    while (text.size() <= limit) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            error = ErrnoText(errno);
            ::close(fd);
            return ReadResult::Failed;
        }
        if (got == 0) break;
        text.append(chunk.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    return ReadResult::Read;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

/// The double whose shortest text is the float's shortest text (0.1f is written "0.1", not
/// "0.10000000149011612"), if it still reads back as exactly the same float; else the float itself.
double ReadableDouble(float value) {
    const std::string shortest = fmt::format("{}", value);
    double readable = 0.0;
    const auto [end, error] = std::from_chars(shortest.data(), shortest.data() + shortest.size(), readable);
    // Beyond the float range the narrowing below is undefined, and the reader would refuse it.
    if (error != std::errc{} || end != shortest.data() + shortest.size() ||
        !(std::fabs(readable) <= std::numeric_limits<float>::max()) ||
        !Identical(static_cast<float>(readable), value))
        return static_cast<double>(value);
    return readable;
}

/// The typed sections of a parsed document, checked entry by entry before they are taken in.
struct ParsedFile {
    std::map<std::string, std::variant<float, std::int32_t, std::string>, std::less<>> values;
    Json unknown = Json::object();
    /// What was dropped, one line each.
    std::vector<std::string> problems;
};

/// Whether the document is ours at all; an empty string if it is, else what is wrong with it.
std::string CheckFormat(const Json& doc) {
    if (!doc.is_object()) return "not a JSON object";
    const auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() || format->get_ref<const std::string&>() != PrefsStore::FormatName())
        return fmt::format("no \"format\": \"{}\"", PrefsStore::FormatName());
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() || version->get<std::int64_t>() != PrefsStore::kFormatVersion)
        return fmt::format("no \"version\": {}", PrefsStore::kFormatVersion);
    return {};
}

/// Takes every good entry of an accepted document; a bad one is named in `out.problems` and left
/// out. `sectionOrder` is the order the top-level members stood in the file: of a key in two
/// sections, the first one the file shows is kept.
void ReadDocument(const Json& doc, const std::vector<std::string>& sectionOrder, ParsedFile& out) {
    std::map<std::string, std::string, std::less<>> sectionOf;
    for (const std::string& name : sectionOrder) {
        const auto it = doc.find(name);
        if (it == doc.end()) continue;
        const Json& section = *it;
        const bool isFloat = name == kFloatSection;
        const bool isInt = name == kIntSection;
        const bool isString = name == kStringSection;
        if (!isFloat && !isInt && !isString) {
            if (name != "format" && name != "version") out.unknown[name] = section;
            continue;
        }
        if (!section.is_object()) {
            out.problems.push_back(fmt::format("section \"{}\" is not an object", name));
            continue;
        }
        for (const auto& [key, value] : section.items()) {
            if (const auto seen = sectionOf.find(key); seen != sectionOf.end()) {
                out.problems.push_back(fmt::format("\"{}\".\"{}\" is also in \"{}\", which comes first and is kept", name, key, seen->second));
                continue;
            }
            if (isFloat) {
                const double number = value.is_number() ? value.get<double>() : std::nan("");
                if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
                    out.problems.push_back(fmt::format("\"float\".\"{}\" is not a finite float", key));
                    continue;
                }
                out.values[key] = static_cast<float>(number);
            } else if (isInt) {
                constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
                constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
                bool fits = false;
                if (value.is_number_unsigned()) fits = value.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMax);
                else if (value.is_number_integer()) fits = value.get<std::int64_t>() >= kMin && value.get<std::int64_t>() <= kMax;
                if (!fits) {
                    out.problems.push_back(fmt::format("\"int\".\"{}\" is not a 32-bit integer", key));
                    continue;
                }
                out.values[key] = static_cast<std::int32_t>(value.get<std::int64_t>());
            } else {
                if (!value.is_string()) {
                    out.problems.push_back(fmt::format("\"string\".\"{}\" is not a string", key));
                    continue;
                }
                out.values[key] = value.get<std::string>();
            }
            sectionOf.emplace(key, name);
        }
    }
}

/// `lines` as one line of the log: the first few, then how many more.
std::string ListOf(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size() && i < kMaxNamedProblems; ++i) text += (i ? "; " : "") + lines[i];
    if (lines.size() > kMaxNamedProblems) text += fmt::format("; and {} more", lines.size() - kMaxNamedProblems);
    return text;
}

/// `text` with every line after the first indented by `by` spaces: a nested dump put in place.
std::string Indented(const std::string& text, int by) {
    if (by <= 0) return text;
    const std::string pad(static_cast<std::size_t>(by), ' ');
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        out += c;
        if (c == '\n') out += pad;
    }
    return out;
}

}  // namespace

PrefsStore::PrefsStore(std::filesystem::path file)
    : m_File(std::move(file)), m_Target(FollowLinks(m_File)), m_UnknownSections(std::make_unique<Json>(Json::object())) {
    Lock();
    // Another process's write may be under way: its temporary file is not a leftover.
    if (m_Access != Access::InUse) RemoveInterruptedWrites();
    Load();
}

PrefsStore::~PrefsStore() {
    Flush();
    Prefs::Uninstall(this);
    if (m_LockFd >= 0) ::close(m_LockFd);
}

void PrefsStore::Lock() {
    std::filesystem::path folder = m_Target.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string lockName = m_Target.string() + std::string(kLockSuffix);
    m_LockFd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_LockFd < 0) {
        // Without a lock file (a read-only folder) the store cannot save there anyway; the first
        // save says so.
        return;
    }
    if (::flock(m_LockFd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(m_LockFd);
        m_LockFd = -1;
        if (error == EWOULDBLOCK) {
            m_Access = Access::InUse;
            Log::Warning("Prefs: {} is in use by another copy of the game; this one will not save it", m_File.string());
        }
    }
}

void PrefsStore::Load() {
    std::string text;
    std::string error;
    switch (ReadBounded(m_Target, kMaxReadBytes, text, error)) {
        case ReadResult::Missing:
            return;
        case ReadResult::Failed:
            // Whatever it holds is still there: never write over it.
            if (m_Access == Access::Writable) m_Access = Access::Unreadable;
            Log::Warning("Prefs: cannot read {}: {}; starting with empty preferences, and not saving them this run so "
                         "the file is not overwritten",
                         m_File.string(), error);
            return;
        case ReadResult::Read:
            break;
    }
    if (text.size() > kMaxReadBytes) {
        KeepCorruptFileAside(fmt::format("larger than {} bytes", kMaxReadBytes), true);
        return;
    }

    // One pass that bounds the nesting, remembers the order of the top-level members, and keeps
    // the first of two members of one object with the same key (the second is dropped and named).
    bool tooDeep = false;
    std::vector<std::string> sectionOrder;
    std::vector<std::string> duplicates;
    // Per open object, the keys seen in it and the key it stands under in its parent.
    std::vector<std::set<std::string, std::less<>>> seenKeys;
    std::vector<std::string> keyPath;
    const Json::parser_callback_t guard = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (depth > kMaxJsonDepth) tooDeep = true;
        if (tooDeep) return false;
        switch (event) {
            case Json::parse_event_t::object_start:
                seenKeys.emplace_back();
                break;
            case Json::parse_event_t::object_end:
                if (!seenKeys.empty()) seenKeys.pop_back();
                keyPath.resize(seenKeys.size());
                break;
            case Json::parse_event_t::key: {
                if (seenKeys.empty()) break;
                const std::string& key = parsed.get_ref<const std::string&>();
                keyPath.resize(seenKeys.size());
                keyPath.back() = key;
                if (!seenKeys.back().insert(key).second) {
                    const std::string where = keyPath.size() >= 2 ? fmt::format("\"{}\".\"{}\"", keyPath[keyPath.size() - 2], key)
                                                                  : fmt::format("\"{}\"", key);
                    duplicates.push_back(fmt::format("{} appears twice; the first is kept", where));
                    return false;  // the member that repeats the key is dropped
                }
                if (seenKeys.size() == 1) sectionOrder.push_back(key);
                break;
            }
            default:
                break;
        }
        return true;
    };
    const Json doc = Json::parse(text, guard, /*allow_exceptions=*/false);
    if (tooDeep) {
        KeepCorruptFileAside(fmt::format("nested deeper than {} levels", kMaxJsonDepth), true);
        return;
    }
    if (doc.is_discarded()) {
        KeepCorruptFileAside(text.empty() ? "empty" : "not valid JSON: damaged or cut short", true);
        return;
    }
    if (std::string problem = CheckFormat(doc); !problem.empty()) {
        KeepCorruptFileAside(problem, true);
        return;
    }
    ParsedFile parsed;
    parsed.problems = std::move(duplicates);
    ReadDocument(doc, sectionOrder, parsed);
    m_Values = std::move(parsed.values);
    *m_UnknownSections = std::move(parsed.unknown);
    // The same rule the writer keeps, so whatever loads can be saved again.
    if (const std::size_t bytes = Serialize(-1).size(); bytes > kMaxFileBytes) {
        m_Values.clear();
        *m_UnknownSections = Json::object();
        KeepCorruptFileAside(fmt::format("holds {} bytes, more than {}", bytes, kMaxFileBytes), true);
        return;
    }
    if (!parsed.problems.empty()) KeepCorruptFileAside(ListOf(parsed.problems), false);
}

void PrefsStore::KeepCorruptFileAside(std::string_view problem, bool dropEverything) {
    const std::string path = m_File.string();
    const std::string what = dropEverything ? "started with empty preferences" : "kept the rest";
    std::error_code ec;
    for (int n = 1; n <= kMaxCorruptCopies; ++n) {
        const std::filesystem::path aside = m_Target.string() + std::string(kCorruptInfix) + std::to_string(n);
        ec.clear();
        // copy_options::none refuses an existing target: an earlier copy is never replaced.
        if (std::filesystem::copy_file(m_Target, aside, std::filesystem::copy_options::none, ec)) {
            if (dropEverything) {
                // Removing the original keeps the next start from reporting the same file again.
                std::error_code removeError;
                if (!std::filesystem::remove(m_Target, removeError)) m_Dirty = true;
            } else {
                m_Dirty = true;  // the next save writes the good entries back without the bad ones
            }
            Log::Warning("Prefs: {}: {}; kept a copy as {} and {}", path, problem, aside.string(), what);
            return;
        }
        if (ec != std::errc::file_exists) break;
    }
    const std::string why = ec ? ec.message() : fmt::format("{} copies are kept already", kMaxCorruptCopies);
    if (dropEverything) {
        // No copy kept: leave the file as it is rather than overwrite the only one there is.
        if (m_Access == Access::Writable) m_Access = Access::Unreadable;
        Log::Warning("Prefs: {}: {}; could not keep a copy ({}); started with empty preferences and will not save "
                     "them this run",
                     path, problem, why);
        return;
    }
    m_Dirty = true;
    Log::Warning("Prefs: {}: {}; could not keep a copy ({}); {}", path, problem, why, what);
}

std::string PrefsStore::Serialize(int indent) const {
    Json floats = Json::object();
    Json ints = Json::object();
    Json strings = Json::object();
    for (const auto& [key, value] : m_Values) {
        if (const float* f = std::get_if<float>(&value)) floats[key] = ReadableDouble(*f);
        else if (const std::int32_t* i = std::get_if<std::int32_t>(&value)) ints[key] = *i;
        else strings[key] = std::get<std::string>(value);
    }
    // The top level by hand, so it reads in the order a person expects: what the file is, then
    // the game's sections, then the rest.
    const bool pretty = indent >= 0;
    const std::string newline = pretty ? "\n" : "";
    const std::string pad = pretty ? std::string(static_cast<std::size_t>(indent), ' ') : "";
    const std::string colon = pretty ? ": " : ":";
    std::string text = "{" + newline;
    bool first = true;
    const auto member = [&](std::string_view name, const Json& value) {
        if (!first) text += "," + newline;
        first = false;
        // Invalid UTF-8 in a string value is written as U+FFFD rather than failing the whole save.
        text += pad + Json(name).dump() + colon + Indented(value.dump(indent, ' ', false, Json::error_handler_t::replace), indent);
    };
    member("format", FormatName());
    member("version", kFormatVersion);
    member(kFloatSection, floats);
    member(kIntSection, ints);
    member(kStringSection, strings);
    for (const auto& [name, section] : m_UnknownSections->items()) member(name, section);
    text += newline + "}" + newline;
    return text;
}

double PrefsStore::Now() const {
    if (m_Clock) return m_Clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool PrefsStore::Save() { return Write(false); }
bool PrefsStore::Flush() { return Write(true); }

bool PrefsStore::Write(bool force) {
    if (!m_Dirty) return true;
    if (m_Access != Access::Writable) return false;  // said once, when the store found out
    const double now = Now();
    if (m_SaveFailing && !force && now < m_NextAttempt) return false;
    ++m_WriteAttempts;
    std::string error;
    const std::string compact = Serialize(-1);
    if (compact.size() > kMaxFileBytes) {
        error = fmt::format("its contents take {} bytes, more than {}", compact.size(), kMaxFileBytes);
    } else {
        std::string text = Serialize(2);
        if (text.size() > kMaxReadBytes) text = compact;
        if (WriteAtomically(text, error)) {
            if (m_SaveFailing) Log::Info("Prefs: saved {} again", m_File.string());
            m_SaveFailing = false;
            m_RetryDelay = kFirstRetrySeconds;
            m_Dirty = false;
            return true;
        }
    }
    if (!m_SaveFailing) Log::Error("Prefs: could not save {}: {}; trying again later", m_File.string(), error);
    else m_RetryDelay = std::min(m_RetryDelay * 2.0, kLastRetrySeconds);
    m_SaveFailing = true;
    m_NextAttempt = now + m_RetryDelay;
    return false;
}

bool PrefsStore::WriteAtomically(const std::string& text, std::string& error) {
    const WriteFault fault = std::exchange(m_WriteFault, WriteFault::None);
    std::filesystem::path folder = m_Target.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = fmt::format("cannot create folder {}: {}", folder.string(), ec.message());
        return false;
    }

    std::string tempName = m_Target.string() + std::string(kTempInfix) + "XXXXXX";
    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0) {
        error = fmt::format("cannot create a temporary file beside it: {}", ErrnoText(errno));
        return false;
    }
    const auto fail = [&](std::string_view step) {
        error = fmt::format("{} {}: {}", step, tempName, ErrnoText(errno));
        ::unlink(tempName.c_str());
        return false;
    };
    if (!WriteAll(fd, text)) {
        ::close(fd);
        return fail("cannot write");
    }
    if (::fsync(fd) != 0) {
        ::close(fd);
        return fail("cannot flush");
    }
    if (::close(fd) != 0) return fail("cannot close");
    if (fault == WriteFault::BeforeRename) {
        error = fmt::format("write interrupted before renaming {} (injected fault)", tempName);
        return false;
    }
    // Only a file is replaced: something else put at the path since (a FIFO, a folder) stays.
    if (struct stat info {}; ::lstat(m_Target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = fmt::format("{} is no longer a regular file; it is left as it is", m_Target.string());
        ::unlink(tempName.c_str());
        return false;
    }
    if (::rename(tempName.c_str(), m_Target.c_str()) != 0) return fail("cannot rename");

    // Makes the rename itself durable; the data is already safe, so a failure here is not reported.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

void PrefsStore::RemoveInterruptedWrites() const {
    std::filesystem::path folder = m_Target.parent_path();
    if (folder.empty()) folder = ".";
    const std::string prefix = m_Target.filename().string() + std::string(kTempInfix);
    constexpr std::size_t kRandomSuffix = 6;  // mkostemp's XXXXXX
    std::error_code ec;
    std::vector<std::filesystem::path> leftovers;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() == prefix.size() + kRandomSuffix && name.starts_with(prefix) && it->is_regular_file(ec))
            leftovers.push_back(it->path());
    }
    for (const auto& leftover : leftovers) std::filesystem::remove(leftover, ec);
}

template <typename T>
void PrefsStore::Store(std::string_view key, T value) {
    const auto it = m_Values.find(key);
    if (it == m_Values.end()) {
        m_Values.emplace(std::string(key), std::move(value));
    } else {
        if (const T* old = std::get_if<T>(&it->second); old != nullptr && Identical(*old, value)) return;
        it->second = std::move(value);
    }
    m_Dirty = true;
}

float PrefsStore::GetFloat(std::string_view key, float def) const {
    const auto it = m_Values.find(key);
    if (it == m_Values.end()) return def;
    const float* value = std::get_if<float>(&it->second);
    return value != nullptr ? *value : def;
}

void PrefsStore::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        Log::Warning("Prefs: refused to store {} under \"{}\": only finite floats can be saved", value, key);
        return;
    }
    Store<float>(key, value);
}

int PrefsStore::GetInt(std::string_view key, int def) const {
    const auto it = m_Values.find(key);
    if (it == m_Values.end()) return def;
    const std::int32_t* value = std::get_if<std::int32_t>(&it->second);
    return value != nullptr ? *value : def;
}

void PrefsStore::SetInt(std::string_view key, int value) { Store<std::int32_t>(key, value); }

std::string PrefsStore::GetString(std::string_view key, std::string def) const {
    const auto it = m_Values.find(key);
    if (it == m_Values.end()) return def;
    const std::string* value = std::get_if<std::string>(&it->second);
    return value != nullptr ? *value : def;
}

void PrefsStore::SetString(std::string_view key, std::string_view value) { Store<std::string>(key, std::string(value)); }

bool PrefsStore::HasKey(std::string_view key) const { return m_Values.find(key) != m_Values.end(); }

void PrefsStore::DeleteKey(std::string_view key) {
    const auto it = m_Values.find(key);
    if (it == m_Values.end()) return;
    m_Values.erase(it);
    m_Dirty = true;
}

std::string PrefsStore::FormatName() { return AppIdentity::Get().name + "-prefs"; }

std::filesystem::path PrefsStore::DefaultFile() {
    std::filesystem::path base;
    // XDG asks that a relative XDG_CONFIG_HOME be ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0' &&
                                                          std::filesystem::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || *home == '\0') {
            const passwd* user = ::getpwuid(::getuid());
            home = user != nullptr ? user->pw_dir : nullptr;
        }
        // Without any home the file lands beside the working folder, which still works for a run.
        if (home != nullptr) base = std::filesystem::path(home) / ".config";
    }
    return base / AppIdentity::Get().name / "prefs.json";
}

}  // namespace engine

#include "engine/prefs/PrefsStore.h"

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

namespace engine {
namespace {

static_assert(sizeof(int) == sizeof(std::int32_t), "preferences store ints as 32 bits");

using Json = nlohmann::ordered_json;

constexpr std::string_view kFloatSection = "float";
constexpr std::string_view kIntSection = "int";
constexpr std::string_view kStringSection = "string";
constexpr std::string_view kTempInfix = ".tmp-";
constexpr std::string_view kCorruptInfix = ".corrupt-";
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
ReadResult ReadBounded(const std::filesystem::path& file, std::size_t limit, std::string& text, std::string& error) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR: a part of the path is a plain file, so there is no such file either; the first
        // save reports the real problem.
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
        error = ErrnoText(errno);
        return ReadResult::Failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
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

/// The typed sections of a parsed document, checked before anything is taken into the store.
struct ParsedFile {
    std::map<std::string, std::variant<float, std::int32_t, std::string>, std::less<>> values;
    Json unknown = Json::object();
};

/// Returns an empty string on success, else what is wrong with the document.
std::string ReadDocument(const Json& doc, ParsedFile& out) {
    if (!doc.is_object()) return "not a JSON object";
    const auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() || format->get_ref<const std::string&>() != PrefsStore::kFormatName)
        return fmt::format("no \"format\": \"{}\"", PrefsStore::kFormatName);
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() || version->get<std::int64_t>() != PrefsStore::kFormatVersion)
        return fmt::format("no \"version\": {}", PrefsStore::kFormatVersion);

    for (const auto& [name, section] : doc.items()) {
        const bool isFloat = name == kFloatSection;
        const bool isInt = name == kIntSection;
        const bool isString = name == kStringSection;
        if (!isFloat && !isInt && !isString) {
            if (name != "format" && name != "version") out.unknown[name] = section;
            continue;
        }
        if (!section.is_object()) return fmt::format("section \"{}\" is not an object", name);
        for (const auto& [key, value] : section.items()) {
            if (isFloat) {
                const double number = value.is_number() ? value.get<double>() : std::nan("");
                if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max())
                    return fmt::format("\"float\".\"{}\" is not a finite float", key);
                out.values[key] = static_cast<float>(number);
            } else if (isInt) {
                constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
                constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
                bool fits = false;
                if (value.is_number_unsigned()) fits = value.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMax);
                else if (value.is_number_integer()) fits = value.get<std::int64_t>() >= kMin && value.get<std::int64_t>() <= kMax;
                if (!fits) return fmt::format("\"int\".\"{}\" is not a 32-bit integer", key);
                out.values[key] = static_cast<std::int32_t>(value.get<std::int64_t>());
            } else {
                if (!value.is_string()) return fmt::format("\"string\".\"{}\" is not a string", key);
                out.values[key] = value.get<std::string>();
            }
        }
    }
    return {};
}

}  // namespace

PrefsStore::PrefsStore(std::filesystem::path file)
    : m_File(std::move(file)), m_UnknownSections(std::make_unique<Json>(Json::object())) {
    RemoveInterruptedWrites();
    Load();
}

PrefsStore::~PrefsStore() {
    Save();
    Prefs::Uninstall(this);
}

void PrefsStore::Load() {
    std::string text;
    std::string error;
    switch (ReadBounded(m_File, kMaxFileBytes, text, error)) {
        case ReadResult::Missing:
            return;
        case ReadResult::Failed:
            Log::Warning("Prefs: cannot read {}: {}; starting with empty preferences", m_File.string(), error);
            return;
        case ReadResult::Read:
            break;
    }
    if (text.size() > kMaxFileBytes) {
        KeepCorruptFileAside(fmt::format("larger than {} bytes", kMaxFileBytes));
        return;
    }

    bool tooDeep = false;
    const Json::parser_callback_t depthGuard = [&tooDeep](int depth, Json::parse_event_t, Json&) {
        if (depth > kMaxJsonDepth) tooDeep = true;
        return !tooDeep;
    };
    const Json doc = Json::parse(text, depthGuard, /*allow_exceptions=*/false);
    if (tooDeep) {
        KeepCorruptFileAside(fmt::format("nested deeper than {} levels", kMaxJsonDepth));
        return;
    }
    if (doc.is_discarded()) {
        KeepCorruptFileAside(text.empty() ? "empty" : "not valid JSON: damaged or cut short");
        return;
    }
    ParsedFile parsed;
    if (std::string problem = ReadDocument(doc, parsed); !problem.empty()) {
        KeepCorruptFileAside(problem);
        return;
    }
    m_Values = std::move(parsed.values);
    *m_UnknownSections = std::move(parsed.unknown);
}

void PrefsStore::KeepCorruptFileAside(std::string_view problem) {
    const std::string path = m_File.string();
    std::error_code ec;
    for (int n = 1; n <= kMaxCorruptCopies; ++n) {
        const std::filesystem::path aside = path + std::string(kCorruptInfix) + std::to_string(n);
        ec.clear();
        // copy_options::none refuses an existing target: an earlier copy is never replaced.
        if (std::filesystem::copy_file(m_File, aside, std::filesystem::copy_options::none, ec)) {
            // Removing the original keeps the next start from reporting the same file again.
            std::error_code removeError;
            if (!std::filesystem::remove(m_File, removeError)) m_Dirty = true;
            Log::Warning("Prefs: {} is unreadable ({}); kept it as {} and started with empty preferences", path,
                         problem, aside.string());
            return;
        }
        if (ec != std::errc::file_exists) break;
    }
    const std::string why = ec ? ec.message() : fmt::format("{} copies are kept already", kMaxCorruptCopies);
    Log::Warning("Prefs: {} is unreadable ({}); could not keep a copy ({}); started with empty preferences", path,
                 problem, why);
}

std::string PrefsStore::Serialize() const {
    Json doc = Json::object();
    doc["format"] = kFormatName;
    doc["version"] = kFormatVersion;
    Json floats = Json::object();
    Json ints = Json::object();
    Json strings = Json::object();
    for (const auto& [key, value] : m_Values) {
        if (const float* f = std::get_if<float>(&value)) floats[key] = ReadableDouble(*f);
        else if (const std::int32_t* i = std::get_if<std::int32_t>(&value)) ints[key] = *i;
        else strings[key] = std::get<std::string>(value);
    }
    doc[kFloatSection] = std::move(floats);
    doc[kIntSection] = std::move(ints);
    doc[kStringSection] = std::move(strings);
    for (const auto& [name, section] : m_UnknownSections->items()) doc[name] = section;
    // Invalid UTF-8 in a string value is written as U+FFFD rather than failing the whole save.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool PrefsStore::Save() {
    if (!m_Dirty) return true;
    const std::string text = Serialize();
    std::string error;
    if (text.size() > kMaxFileBytes) {
        error = fmt::format("{} bytes would not be read back (limit {})", text.size(), kMaxFileBytes);
    } else if (WriteAtomically(text, error)) {
        if (m_SaveFailing) Log::Info("Prefs: saved {} again", m_File.string());
        m_SaveFailing = false;
        m_Dirty = false;
        return true;
    }
    if (!m_SaveFailing) Log::Error("Prefs: could not save {}: {}", m_File.string(), error);
    m_SaveFailing = true;
    return false;
}

bool PrefsStore::WriteAtomically(const std::string& text, std::string& error) {
    const WriteFault fault = std::exchange(m_WriteFault, WriteFault::None);
    std::filesystem::path folder = m_File.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = fmt::format("cannot create folder {}: {}", folder.string(), ec.message());
        return false;
    }

    std::string tempName = m_File.string() + std::string(kTempInfix) + "XXXXXX";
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
    if (::rename(tempName.c_str(), m_File.c_str()) != 0) return fail("cannot rename");

    // Makes the rename itself durable; the data is already safe, so a failure here is not reported.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

void PrefsStore::RemoveInterruptedWrites() const {
    std::filesystem::path folder = m_File.parent_path();
    if (folder.empty()) folder = ".";
    const std::string prefix = m_File.filename().string() + std::string(kTempInfix);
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
    return base / "night-checkpoint" / "prefs.json";
}

}  // namespace engine

#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

/// The player's preferences: typed values under string keys, kept in one JSON file.
///
/// Setters only mark the store dirty; the engine calls Save() once at the end of every frame and
/// the destructor saves too, so a value changed every frame costs at most one write a frame.
/// A write goes to a temporary file in the same folder, is flushed to disk, and is then renamed
/// over the old file: after a crash the file holds either the old or the new contents, never a mix.
///
/// A key holds one value of one type; reading it as another type gives the caller's default.
/// Sections and keys of the file that this build does not know are written back unchanged.
/// Main thread only.
class PrefsStore {
public:
    enum class WriteFault {
        None,
        /// The temporary file is fully written and flushed, then the write stops as if the
        /// process died: no rename, the temporary file is left behind.
        BeforeRename,
    };

    /// Files larger than this are not read: they are treated as corrupt, and Save() refuses to
    /// write a store that would not fit.
    static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
    static constexpr std::string_view kFormatName = "night-checkpoint-prefs";
    static constexpr int kFormatVersion = 1;

    /// Reads `file` now. A missing file is an empty store; an unreadable or corrupt one is logged,
    /// kept aside as `<file>.corrupt-<n>` and read as empty. Leftovers of interrupted writes
    /// beside the file are removed.
    explicit PrefsStore(std::filesystem::path file);
    /// Saves if dirty. If this store is the one installed in Prefs, it is uninstalled.
    ~PrefsStore();

    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    float GetFloat(std::string_view key, float def) const;
    /// Non-finite values cannot be written to the file; they are refused with a warning.
    void SetFloat(std::string_view key, float value);
    int GetInt(std::string_view key, int def) const;
    void SetInt(std::string_view key, int value);
    std::string GetString(std::string_view key, std::string def) const;
    void SetString(std::string_view key, std::string_view value);

    /// True if the key holds a value of any type.
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);

    /// Writes the file if anything changed since the last successful write. Returns false if the
    /// write failed; the store stays dirty so the next call tries again. A run of failures is
    /// logged once.
    bool Save();
    bool IsDirty() const { return m_Dirty; }
    const std::filesystem::path& File() const { return m_File; }

    /// Arms a fault for the next write only; a Save() with nothing to write leaves it armed.
    void SetWriteFaultForTesting(WriteFault fault) { m_WriteFault = fault; }

    /// $XDG_CONFIG_HOME/night-checkpoint/prefs.json, else $HOME/.config/night-checkpoint/prefs.json.
    static std::filesystem::path DefaultFile();

private:
    using Value = std::variant<float, std::int32_t, std::string>;

    void Load();
    void KeepCorruptFileAside(std::string_view problem);
    std::string Serialize() const;
    bool WriteAtomically(const std::string& text, std::string& error);
    void RemoveInterruptedWrites() const;
    template <typename T>
    void Store(std::string_view key, T value);

    std::filesystem::path m_File;
    std::map<std::string, Value, std::less<>> m_Values;
    /// Top-level members of the file other than ours, in file order; always a JSON object.
    std::unique_ptr<nlohmann::ordered_json> m_UnknownSections;
    bool m_Dirty = false;
    bool m_SaveFailing = false;
    WriteFault m_WriteFault = WriteFault::None;
};

}  // namespace engine

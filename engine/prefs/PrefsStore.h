#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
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
/// A symlinked file is written through to its target.
///
/// What is stored is never lost to the store itself:
///  - a file that exists but cannot be read (no permission, an I/O error, not a regular file) is
///    never written over: the store starts empty and does not save in this process (said once);
///  - one process at a time owns a file (a lock beside it, let go when the process ends however it
///    ends); a second store over a locked file does not save either, and says why, so the caller
///    can refuse to run;
///  - a value of the wrong type, a duplicate key or section, or a key in two sections loses only
///    that entry: the file is kept aside as `<file>.corrupt-<n>`, the good entries are kept, and
///    the log names what was dropped.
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

    /// The one size rule, for the reader and the writer alike: the store's contents, written
    /// compactly, take at most this many bytes. A file holding more is treated as corrupt; Save()
    /// refuses to grow a store past it. The file itself is written indented for people to read,
    /// or compactly where indenting would take it past kMaxReadBytes.
    static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
    /// Bytes of a file that are read at all, whitespace included; a larger file is too large.
    static constexpr std::size_t kMaxReadBytes = std::size_t{16} << 20;
    /// Seconds between attempts after a failed save: doubling from the first to the last.
    static constexpr double kFirstRetrySeconds = 1.0;
    static constexpr double kLastRetrySeconds = 60.0;
    /// What the file says it is: "<app>-prefs", <app> being AppIdentity's name.
    static std::string FormatName();
    static constexpr int kFormatVersion = 1;

    /// Whether this store writes its file, and if not, why.
    enum class Access {
        Writable,
        /// The file is there but could not be read: writing it would lose what it holds.
        Unreadable,
        /// Another process holds the file's lock: it writes the file.
        InUse,
    };

    /// Reads `file` now. A missing file is an empty store; a corrupt one is logged, kept aside as
    /// `<file>.corrupt-<n>` and read for what is good in it. Leftovers of interrupted writes beside
    /// the file are removed.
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
    /// write failed or the store does not write (Access()); a failed write leaves the store dirty
    /// and is tried again by a later call, first after kFirstRetrySeconds, then at doubling
    /// intervals up to kLastRetrySeconds (calls in between return false at once). A run of
    /// failures is logged once.
    bool Save();
    /// Save() without waiting for the next attempt: at shutdown.
    bool Flush();
    bool IsDirty() const { return m_Dirty; }
    const std::filesystem::path& File() const { return m_File; }
    Access GetAccess() const { return m_Access; }
    /// Writes the file tried since the store was made (tests of the retry pacing).
    int WriteAttempts() const { return m_WriteAttempts; }

    /// Arms a fault for the next write only; a Save() with nothing to write leaves it armed.
    void SetWriteFaultForTesting(WriteFault fault) { m_WriteFault = fault; }
    /// Seconds of a steady clock, for the retry pacing; tests step it by hand.
    void SetClockForTesting(std::function<double()> clock) { m_Clock = std::move(clock); }

    /// $XDG_CONFIG_HOME/<app>/prefs.json, else $HOME/.config/<app>/prefs.json (AppIdentity's name).
    static std::filesystem::path DefaultFile();

private:
    using Value = std::variant<float, std::int32_t, std::string>;

    void Lock();
    void Load();
    /// Copies the file aside; `dropEverything` also starts empty (the file is not ours at all),
    /// else the store keeps what it read and rewrites the file without the bad entries.
    void KeepCorruptFileAside(std::string_view problem, bool dropEverything);
    /// The whole document; `indent` < 0 writes it compactly.
    std::string Serialize(int indent) const;
    bool Write(bool force);
    bool WriteAtomically(const std::string& text, std::string& error);
    void RemoveInterruptedWrites() const;
    double Now() const;
    template <typename T>
    void Store(std::string_view key, T value);

    std::filesystem::path m_File;
    /// The file the store reads and writes: m_File, or where its symlinks lead.
    std::filesystem::path m_Target;
    std::map<std::string, Value, std::less<>> m_Values;
    /// Top-level members of the file other than ours; always a JSON object.
    std::unique_ptr<nlohmann::json> m_UnknownSections;
    Access m_Access = Access::Writable;
    /// The lock beside the file, held for the store's life; -1 without one.
    int m_LockFd = -1;
    bool m_Dirty = false;
    bool m_SaveFailing = false;
    double m_NextAttempt = 0.0;
    double m_RetryDelay = kFirstRetrySeconds;
    int m_WriteAttempts = 0;
    std::function<double()> m_Clock;
    WriteFault m_WriteFault = WriteFault::None;
};

}  // namespace engine

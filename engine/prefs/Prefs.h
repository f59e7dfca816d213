#pragma once

#include <string>
#include <string_view>

namespace engine {

class PrefsStore;

/// The process-wide preference store the game and the engine modules reach without wiring.
/// Main thread only.
class Prefs {
public:
    /// Does not take ownership; the store must outlive its installation (a store uninstalls itself
    /// when destroyed). nullptr returns to the facade's own store.
    static void Install(PrefsStore* store);
    /// Clears the installation if `store` is the installed one.
    static void Uninstall(const PrefsStore* store);
    /// The installed store, else one owned by the facade over PrefsStore::DefaultFile(), created on
    /// first use and saved when the process exits.
    static PrefsStore& Store();

    static float GetFloat(std::string_view key, float def);
    static void SetFloat(std::string_view key, float value);
    static int GetInt(std::string_view key, int def);
    static void SetInt(std::string_view key, int value);
    static std::string GetString(std::string_view key, std::string def);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static bool Save();
};

}  // namespace engine

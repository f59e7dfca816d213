/*
 * Forwards each static call to whichever store Store() picks at that moment: the installed one, or
 * else a store of its own over the default file. Values are not carried over when the choice
 * changes.
 */
#include "engine/prefs/Prefs.h"

#include "engine/prefs/PrefsStore.h"

#include <memory>
#include <utility>

namespace engine {
namespace {

PrefsStore* g_Installed = nullptr;

std::unique_ptr<PrefsStore>& OwnedStore() {
    // Function-local so it is destroyed (and saved) before the log it may write to.
    static std::unique_ptr<PrefsStore> owned;
    return owned;
}

}  // namespace

void Prefs::Install(PrefsStore* store) { g_Installed = store; }

void Prefs::Uninstall(const PrefsStore* store) {
    // Compares first, so a store being destroyed cannot uninstall another that has since replaced
    // it.
    if (g_Installed == store) g_Installed = nullptr;
}

PrefsStore& Prefs::Store() {
    if (g_Installed != nullptr) return *g_Installed;
    std::unique_ptr<PrefsStore>& owned = OwnedStore();
    // Created only when needed, because constructing a store already locks and reads its file.
    if (!owned) owned = std::make_unique<PrefsStore>(PrefsStore::DefaultFile());
    return *owned;
}

// The default also comes back when the key holds another type: GetFloat on a key set by SetInt
// returns `def`.
float Prefs::GetFloat(std::string_view key, float def) { return Store().GetFloat(key, def); }
void Prefs::SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
int Prefs::GetInt(std::string_view key, int def) { return Store().GetInt(key, def); }
void Prefs::SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
std::string Prefs::GetString(std::string_view key, std::string def) { return Store().GetString(key, std::move(def)); }
void Prefs::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
bool Prefs::HasKey(std::string_view key) { return Store().HasKey(key); }
void Prefs::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
bool Prefs::Save() { return Store().Save(); }

}  // namespace engine

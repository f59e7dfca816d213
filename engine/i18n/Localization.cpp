/*
 * Looks up translated texts in one process-wide table filled from JSON phrase documents. Translate
 * finds the phrase by key, picks the entry for the current language and replaces its parameter
 * tokens; at each step that fails it returns the key. The language is read from the preferences on
 * every lookup, with the system locale as the default when none is stored. Calls that may alter a
 * translation raise a shared revision counter, so callers can compare numbers instead of texts.
 */
#include "engine/i18n/Localization.h"

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdlib>
#include <map>
#include <utility>

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// Starts at 1, so a caller that remembers 0 sees a change on its first comparison.
std::uint64_t s_Revision = 1;

constexpr std::array<std::string_view, 2> kKnownLanguages = {Localization::kEnglish, Localization::kChinese};
constexpr std::string_view kTokenOpen = "{[";
constexpr std::string_view kTokenClose = "]}";

struct Phrase {
    std::string key;
    std::vector<PhraseEntry> entries;
};

struct Table {
    /// In the order keys were first loaded; `index` points into it.
    std::vector<Phrase> phrases;
    // Holds positions rather than pointers, since the vector may move its phrases as it grows.
    // std::less<> allows lookup by string_view without building a string.
    std::map<std::string, std::size_t, std::less<>> index;
    std::map<std::string, std::string, std::less<>> parameters;
};

Table& State() {
    static Table table;
    return table;
}

const Phrase* FindPhrase(std::string_view key) {
    const Table& table = State();
    const auto it = table.index.find(key);
    return it != table.index.end() ? &table.phrases[it->second] : nullptr;
}

/// Returns the known language's own constant, so callers may keep the view.
std::string_view KnownLanguage(std::string_view name) {
    for (std::string_view known : kKnownLanguages)
        if (name == known) return known;
    return {};
}

std::string_view LanguageFromLocale() {
    // POSIX precedence: the first of these that is set and not empty decides.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset and the next one is tried. The first usable one
        // decides alone: "zh_CN.UTF-8" gives Chinese, "C" gives English.
        if (value == nullptr || *value == '\0') continue;
        return std::string_view(value).starts_with("zh") ? Localization::kChinese : Localization::kEnglish;
    }
    return Localization::kEnglish;
}

/// One pass, left to right: a replacement is never scanned again, so a parameter value that
/// itself contains a token cannot expand forever.
std::string ApplyTokens(std::string_view text) {
    const auto& parameters = State().parameters;
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find(kTokenOpen, at);
        if (open == std::string_view::npos) break;
        const std::size_t close = text.find(kTokenClose, open + kTokenOpen.size());
        // An opening without any closing after it is plain text, and the final append copies it
        // unchanged.
        if (close == std::string_view::npos) break;
        out.append(text.substr(at, open - at));
        // For "Hi {[name]}" open is 3 and close is 9, so the name is the 4 characters from 5, and
        // scanning resumes at 11.
        const std::string_view name = text.substr(open + kTokenOpen.size(), close - open - kTokenOpen.size());
        if (const auto it = parameters.find(name); it != parameters.end()) {
            out.append(it->second);
            at = close + kTokenClose.size();
        } else {
            // Keep the opening brace and look again just after it, so "{[x{[known]}" still replaces
            // the inner token.
            out.push_back(text[open]);
            at = open + 1;
        }
    }
    out.append(text.substr(at));
    return out;
}

}  // namespace

std::uint64_t Localization::Revision() { return s_Revision; }

bool Localization::LoadPhrases(std::string_view json) {
    // Raised even when the document is then rejected; the cost is an unneeded refresh, not a stale
    // text.
    ++s_Revision;
    if (json.size() > kMaxDocumentBytes) {
        Log::Warning("Localization: phrase document of {} bytes is larger than {}; ignored", json.size(),
                     kMaxDocumentBytes);
        return false;
    }
    // With exceptions off, a syntax error comes back as a discarded value, which the next check
    // turns into a warning.
    const Json doc = Json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Warning("Localization: phrase document is {}; phrases unchanged",
                     doc.is_discarded() ? "not valid JSON" : "not a JSON object of phrases");
        return false;
    }

    // Phrases are collected here first, so the shared table is not touched until the whole
    // document has been read.
    std::vector<Phrase> loaded;
    loaded.reserve(doc.size());
    std::size_t skipped = 0;
    std::string firstSkipped;
    const auto skip = [&](std::string where) {
        if (skipped++ == 0) firstSkipped = std::move(where);
    };
    for (const auto& [key, texts] : doc.items()) {
        if (!texts.is_object()) {
            skip(fmt::format("\"{}\"", key));
            continue;
        }
        // Added before its texts are checked, so a phrase whose texts are all skipped still
        // exists, with no entries, and translates to its key.
        Phrase& phrase = loaded.emplace_back(Phrase{key, {}});
        for (const auto& [language, text] : texts.items()) {
            if (!text.is_string()) {
                skip(fmt::format("\"{}\".\"{}\"", key, language));
                continue;
            }
            phrase.entries.push_back({language, text.get<std::string>()});
        }
    }
    if (skipped > 0)
        Log::Warning("Localization: skipped {} value(s) that are not text, first {}", skipped, firstSkipped);

    Table& table = State();
    for (Phrase& phrase : loaded) {
        if (const auto it = table.index.find(phrase.key); it != table.index.end()) {
            // Only the texts are replaced; the phrase keeps its place, which preserves the order
            // PhraseKeys reports.
            table.phrases[it->second].entries = std::move(phrase.entries);
        } else {
            // The index is written first because the current size is the position the phrase is
            // about to take, and because the key must be copied before the phrase is moved.
            table.index.emplace(phrase.key, table.phrases.size());
            table.phrases.push_back(std::move(phrase));
        }
    }
    return true;
}

void Localization::Clear() {
    ++s_Revision;
    Table& table = State();
    table.phrases.clear();
    table.index.clear();
    table.parameters.clear();
}

std::string Localization::Translate(std::string_view key, bool applyTokens) {
    const Phrase* phrase = FindPhrase(key);
    if (phrase == nullptr) return std::string(key);
    const std::string_view language = CurrentLanguage();
    for (const PhraseEntry& entry : phrase->entries) {
        if (entry.language != language) continue;
        // An empty text is treated as missing, so the key is shown instead of a blank.
        if (entry.text.empty()) break;
        return applyTokens ? ApplyTokens(entry.text) : entry.text;
    }
    return std::string(key);
}

void Localization::SetParameter(std::string_view name, std::string_view value) {
    auto& parameters = State().parameters;
    if (const auto it = parameters.find(name); it != parameters.end()) it->second = value;
    else parameters.emplace(std::string(name), std::string(value));
    ++s_Revision;
}

std::string_view Localization::CurrentLanguage() {
    const std::string stored = Prefs::GetString(kLanguageKey, {});
    if (stored.empty()) return LanguageFromLocale();
    // Returns the constant's view, because `stored` is a local string that ends with this call. A
    // stored name that is not known gives English and does not consult the locale.
    const std::string_view known = KnownLanguage(stored);
    return known.empty() ? kEnglish : known;
}

void Localization::SetCurrentLanguage(std::string_view language) {
    std::string_view known = KnownLanguage(language);
    if (known.empty()) {
        Log::Warning("Localization: unknown language \"{}\"; using {}", language, kEnglish);
        known = kEnglish;
    }
    // The checked name is stored, not the argument, so this function writes only known languages.
    Prefs::SetString(kLanguageKey, known);
    ++s_Revision;
}

std::vector<std::string> Localization::PhraseKeys() {
    std::vector<std::string> keys;
    keys.reserve(State().phrases.size());
    for (const Phrase& phrase : State().phrases) keys.push_back(phrase.key);
    return keys;
}

// Returns a copy, so the result stays valid when phrases are later reloaded or cleared.
std::vector<PhraseEntry> Localization::Entries(std::string_view key) {
    const Phrase* phrase = FindPhrase(key);
    return phrase != nullptr ? phrase->entries : std::vector<PhraseEntry>{};
}

}  // namespace engine

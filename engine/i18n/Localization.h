#pragma once

#include <cstdint>

#include "engine/i18n/PhraseEntry.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The process-wide phrase table and current language. Main thread only.
///
/// Phrase documents map a phrase key to its texts by language name:
/// {"Pause": {"English": "Pause", "Chinese": "暂停"}}. Anything that cannot be shown falls back
/// to the key itself, so a missing phrase is visible on screen rather than blank.
class Localization {
public:
    static constexpr std::string_view kEnglish = "English";
    static constexpr std::string_view kChinese = "Chinese";
    /// The preference key holding the player's choice; the only key this module writes.
    static constexpr std::string_view kLanguageKey = "Language";
    static constexpr std::size_t kMaxDocumentBytes = std::size_t{4} << 20;

    /// Adds the document's phrases; a phrase already known is replaced as a whole. A malformed
    /// or oversized document is logged and changes nothing (returns false). Texts that are not
    /// strings are skipped, with one warning for the document.
    static bool LoadPhrases(std::string_view json);
    /// Forgets all phrases and parameters; the language choice stays in the preferences.
    static void Clear();

    /// The phrase's text in the current language, with `{[name]}` tokens replaced by parameters;
    /// the key itself if the phrase is unknown or has no (or empty) text in that language.
    static std::string Translate(std::string_view key, bool applyTokens = true);
    /// Tokens without a parameter are left as written.
    static void SetParameter(std::string_view name, std::string_view value);

    /// Always one of the known languages: the stored choice, else the one the system locale
    /// suggests (LC_ALL, LC_MESSAGES, LANG; "zh..." is Chinese, anything else English).
    static std::string_view CurrentLanguage();
    /// Stores the choice in the preferences; an unknown name is logged and stored as English.
    static void SetCurrentLanguage(std::string_view language);

    /// Counts every change that can alter a translation (phrases loaded or cleared, a parameter
    /// set, the language chosen), so texts shown on screen know when to look up again.
    static std::uint64_t Revision();

    /// For authoring tools: phrase keys in the order they were first loaded.
    static std::vector<std::string> PhraseKeys();
    /// For authoring tools: a phrase's texts in document order; empty if the phrase is unknown.
    static std::vector<PhraseEntry> Entries(std::string_view key);
};

}  // namespace engine

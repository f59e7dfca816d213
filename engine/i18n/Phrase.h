#pragma once

#include "engine/core/Component.h"
#include "engine/i18n/PhraseEntry.h"

#include <string>
#include <vector>

namespace engine {

/// A phrase placed on an object: its key and its translations, one entry per language, in the
/// order the table lists them. Authoring tools read these to see which texts a scene uses.
class Phrase : public Component {
public:
    Phrase() = default;
    /// Usually `AddComponent<Phrase>(key, Localization::Entries(key))`.
    Phrase(std::string key, std::vector<PhraseEntry> entries) : m_Key(std::move(key)), m_Entries(std::move(entries)) {}

    const std::string& Key() const { return m_Key; }
    const std::vector<PhraseEntry>& Entries() const { return m_Entries; }

private:
    std::string m_Key;
    std::vector<PhraseEntry> m_Entries;
};

}  // namespace engine

/*
 * Puts a translation into the Text on the same object and remembers the revision it was made at,
 * which OnEnable and LateUpdate compare to decide on another look-up.
 */
#include "engine/ui/LocalizedText.h"

#include "engine/core/Object.h"
#include "engine/i18n/Localization.h"
#include "engine/ui/Text.h"

namespace engine {

void LocalizedText::SetKey(std::string_view key, Format format) {
    m_Key = std::string(key);
    m_Format = std::move(format);
    Refresh();
}

void LocalizedText::Refresh() {
    // Stored before the early return, so a label without a key or Text does not retry every frame.
    m_Revision = Localization::Revision();
    Text* text = GetObject().GetComponent<Text>();
    if (!text || m_Key.empty()) return;
    std::string translated = Localization::Translate(m_Key);
    text->SetText(m_Format ? m_Format(std::move(translated)) : translated);
}

void LocalizedText::Awake() {
    if (!m_Key.empty()) Refresh();
}

void LocalizedText::OnEnable() {
    if (m_Revision != Localization::Revision()) Refresh();
}

void LocalizedText::LateUpdate() {
    if (m_Revision != Localization::Revision()) Refresh();
}

}  // namespace engine

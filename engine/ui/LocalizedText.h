#pragma once

#include "engine/core/Component.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// Keeps the Text on its object showing a phrase in the current language: the text is looked up
/// again whenever a translation may have changed (Localization::Revision), so a language chosen in
/// a menu shows on every label at once. A `format` may dress the translation (an upper-cased
/// hint, a value appended); it runs on each look-up.
class LocalizedText : public Component {
public:
    using Format = std::function<std::string(std::string translated)>;

    const std::string& Key() const { return m_Key; }
    /// Shows the phrase now (when the object has a Text) and from then on.
    void SetKey(std::string_view key, Format format = {});
    /// Looks up again now, whatever the revision says (a format's other input changed).
    void Refresh();

protected:
    void Awake() override;
    /// A label shown again (a page of a panel) catches up with what changed while it was hidden.
    void OnEnable() override;
    void LateUpdate() override;

private:
    std::string m_Key;
    Format m_Format;
    std::uint64_t m_Revision = 0;
};

}  // namespace engine

#pragma once

#include <string_view>

/// The phrase table of content/i18n/phrases.json, as built into the binary.
std::string_view PhraseTableJson();

#pragma once

#include <string>

namespace engine {

/// One language's text of a phrase, as written in the phrase document.
struct PhraseEntry {
    std::string language;
    std::string text;
};

}  // namespace engine

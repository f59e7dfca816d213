#pragma once

#include "engine/core/Component.h"

#include <string>

/// Authoring tool: collects the characters the font atlas must hold from the phrases on this
/// object and its children. Its two commands are run by hand; the game never calls them.
class Tools : public engine::Component {
public:
    std::string str_CN;
    std::string str_EN;
    std::string str_CNEN;

    /// Gathers the Chinese and English texts of the phrases below this object into the fields.
    void GetLean();
    /// Logs the code units of str_CNEN.
    void UnicodeCN();

    /// Digits, operators and the Latin letters every atlas carries.
    static constexpr const char* kFixedCharacters =
        "0123456789/*-+%zxcvbnmasdfghjklqwertyuiopZXCVBNMASDFGHJLKQWERTYUIOP_...";
};

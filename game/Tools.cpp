/*
 * Joins the Chinese and English phrase texts under this object into one string, repeats included.
 * GetLean fills str_CNEN, so it must run before UnicodeCN hands that on.
 */
#include "game/Tools.h"

#include "engine/core/Object.h"
#include "engine/i18n/Phrase.h"
#include "game/GameData.h"

#include <vector>

void Tools::GetLean() {
    str_CN.clear();
    str_EN.clear();
    std::vector<engine::Phrase*> phrases;
    GetObject().GetComponentsInChildren(phrases, true);
    for (const engine::Phrase* phrase : phrases) {
        for (const engine::PhraseEntry& entry : phrase->Entries()) {
            // Matches part of the name; an entry naming both languages counts as Chinese.
            if (entry.language.find("Chinese") != std::string::npos) {
                str_CN += entry.text;
            } else if (entry.language.find("English") != std::string::npos) {
                str_EN += entry.text;
            }
        }
    }
    str_CNEN = str_CN + str_EN + kFixedCharacters;
}

void Tools::UnicodeCN() { GameData::KeepUnicode(str_CNEN); }

#include "content/character/Replacements.h"

namespace content {

engine::Template CreatureReplacement(AbnormalType /*kind*/) { return {}; }

}  // namespace content

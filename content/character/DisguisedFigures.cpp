#include "content/character/Replacements.h"

namespace content {

engine::Template DisguisedReplacement(AbnormalType /*kind*/) { return {}; }

}  // namespace content

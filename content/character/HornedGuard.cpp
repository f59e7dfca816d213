#include "content/character/Replacements.h"

namespace content {

engine::Template GuardReplacement(AbnormalType /*kind*/) { return {}; }

}  // namespace content

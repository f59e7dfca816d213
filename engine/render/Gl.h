#pragma once

// The one place the GL loader is included: every renderer file includes this, never GL headers
// directly, so the loader always comes first.
#include <GL/glew.h>

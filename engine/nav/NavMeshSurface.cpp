/*
 * Hands its settings to the scene's NavWorld on waking and keeps the result.
 */
#include "engine/nav/NavMeshSurface.h"

#include "engine/core/Object.h"
#include "engine/nav/NavWorld.h"

namespace engine {

void NavMeshSurface::Awake() { m_Built = NavWorld::Build(GetScene(), m_Settings); }

}  // namespace engine

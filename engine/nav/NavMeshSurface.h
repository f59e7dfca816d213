#pragma once

#include "engine/core/Component.h"
#include "engine/nav/NavMeshBuildSettings.h"

namespace engine {

/// Builds the scene's navmesh from its NavMeshSource components when it wakes, so a scene builder
/// adds it after the ground and the obstacles and the crowd can walk from the first frame.
class NavMeshSurface : public Component {
public:
    NavMeshBuildSettings m_Settings;
    bool Built() const { return m_Built; }

protected:
    void Awake() override;

private:
    bool m_Built = false;
};

}  // namespace engine

#pragma once

namespace engine {
class Scene;
}

/// A small scene for trying the engine by hand: the kept managers and a few spinning props.
void BuildSandboxScene(engine::Scene& scene);

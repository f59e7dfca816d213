/*
 * Keeps the object that carries this component alive across scene loads.
 */
#include "ui/GobalPanel.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

void GobalPanel::Awake() { GetScene().GetEngine().Scenes().DontDestroyOnLoad(GetObject()); }

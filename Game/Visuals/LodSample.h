#pragma once
// The level-of-detail sample: sets its own object up with a switcher built in the
// background and logs what the switcher then shows.
#include <cstdint>

#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class LodSample : public OrvanEngine::MonoBehaviour
{
public:
    int32_t shownLevel = -2;

    void Start();
    void Update();
    void OnLodLevel1Built(OrvanEngine::Ref<OrvanEngine::GameObject> object);
    void OnLodLevel2Built(OrvanEngine::Ref<OrvanEngine::GameObject> object);
    void OnLodChainBuilt(OrvanEngine::Ref<OrvanEngine::GameObject> object);
};

// The LOD group sample: turns the scene's "Sphere" into an engine LOD group of two
// levels (the source and one reduction) and logs each level's triangles.
class LodGroupSample : public OrvanEngine::MonoBehaviour
{
public:
    void Start();
};
} // namespace Game

#pragma once
// Two small renderer components. `ParticleColorTint` gives its particle systems
// one start colour (its own, or a value handed in by an animated-value driver
// without keeping it). `SortingOrderSetter` keeps its renderer (and, asked to,
// every active renderer under it) on a sorting layer and order, and puts them
// back when something else changed its own renderer's.
#include <cstdint>

#include "ScriptApi/Color.h"
#include "ScriptApi/System.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/ParticleSystem.h"
#include "ScriptApi/Renderer.h"

namespace Game
{
class ParticleColorTint : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::ParticleSystem>>> systems;
    OrvanEngine::Color color{1, 1, 1, 1};

    // The first system's start colour becomes the stored one (white without a system).
    OrvanEngine::Color ReadColor();
    void ApplyColor();
    // A boxed Color, else the invalid-cast error; the stored colour stays.
    void ApplyColorValue(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& value);
    void Start() { ApplyColor(); }

private:
    void SetAll(const OrvanEngine::Color& c);
};

class SortingOrderSetter : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::String> layerName;
    int32_t order = 0;
    bool includeChildren = false;

    void Init();
    void Apply();
    void Refresh();
    void Awake() { Init(); }
    void LateUpdate() { Refresh(); }
    const OrvanEngine::Ref<OrvanEngine::Renderer>& get_Renderer() const { return m_Renderer; }

private:
    OrvanEngine::Ref<OrvanEngine::Renderer> m_Renderer;
};
} // namespace Game

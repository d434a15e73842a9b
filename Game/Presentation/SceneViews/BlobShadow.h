#pragma once
// A flat tinted disc under a character model: the cheap stand-in for a cast shadow.
// It lies flat on the ground (turned 90 degrees about x), takes tint x intensity as its
// colour and, when given a height, stays at that height while the model hops. Weaker
// devices (tiers 1 and 2) never show it unless it is marked always shown.
#include <cfloat>
#include <cstdint>

#include "ScriptApi/Color.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class BlobShadow : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefab = "Prefabs/BlobShadow";
    // The child's name under a view.
    static constexpr const char* kChildName = "BlobShadow";
    static constexpr float kNoFixedHeight = -FLT_MAX;

    OrvanEngine::Color Tint{1.0f, 0.5647059f, 0.0f, 1.0f};
    bool KeepTint = false;
    float Intensity = 1.0f;
    bool KeepIntensity = false;
    // The world height to hold; the lowest float holds none.
    float FixedHeight = kNoFixedHeight;
    bool AlwaysShown = false;

    void Awake();
    void LateUpdate();

    // Shows or hides the disc; tiers 1 and 2 keep it hidden unless it is always shown, and
    // an intensity of 0 or less keeps it hidden (it would draw nothing but black).
    void SetShown(bool shown);
    bool get_IsShown() const;
    // Tint x intensity, on all four channels.
    OrvanEngine::Color get_Colour() const;
    OrvanEngine::Ref<OrvanEngine::Renderer> get_Renderer() const { return m_Renderer; }
    // Whether a shadow on a device of this tier may show (the rule SetShown applies).
    static bool MayShow(bool alwaysShown, int32_t tier);

    // A shadow from its prefab under the parent (named kChildName), hidden; none without the
    // prefab (an error when the prefab has no BlobShadow).
    static OrvanEngine::Ref<BlobShadow> Attach(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);

private:
    void Initialise();

    OrvanEngine::Ref<OrvanEngine::Renderer> m_Renderer;
    OrvanEngine::Ref<OrvanEngine::Material> m_Material;
    OrvanEngine::Color m_Applied{-1, -1, -1, -1};
    bool m_Initialised = false;
};
} // namespace Game

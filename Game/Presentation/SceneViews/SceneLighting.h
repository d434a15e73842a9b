#pragma once
// A scene's light on its flat sprites: the ground shadows under the fighters take one tint
// and intensity at once, from the floor's environment preset. A preset that gives none
// leaves each shadow its own (the values its prefab gave it).
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/Generic/JsonHelper.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class BlobShadow;
class FloorState;

// The light a preset text gives the shadows ("ShadowTint", "ShadowIntensity"); the preset's
// other members are read by the floor's own set-up.
struct SceneLight
{
    OrvanEngine::Color ShadowTint{1.0f, 0.5647059f, 0.0f, 1.0f};
    // Below 0 (or missing): no light, the shadows keep their own.
    float ShadowIntensity = -1.0f;

    static void Describe(JsonFields<SceneLight>& f);
    bool IsLit() const;
    // Of the preset text; none for text that does not read or gives no light.
    static std::optional<SceneLight> FromText(const std::string& text);
    // Of the named preset under Environments/; none without it.
    static std::optional<SceneLight> OfPreset(const std::string& name);
};

class SceneLightingController : public OrvanEngine::MonoBehaviour
{
public:
    // Takes the shadow into the scene's set (once) and gives it the current light.
    void Add(const OrvanEngine::Ref<BlobShadow>& shadow);
    // Every shadow of the set at once: the tint unless kept, the intensity unless kept (shown
    // exactly when above 0, the tier still deciding); none puts back each one's own values.
    void Apply(const std::optional<SceneLight>& light);
    // The light of the floor's environment preset, each preset read and parsed once: every floor
    // prepared asks again, and the presets do not change while the game runs.
    std::optional<SceneLight> LightOfFloor(const FloorState* floor);
    const std::optional<SceneLight>& get_Light() const { return m_Light; }
    int32_t get_ShadowCount() const { return static_cast<int32_t>(m_Shadows.size()); }

private:
    struct Entry
    {
        OrvanEngine::Ref<BlobShadow> shadow;
        OrvanEngine::Color ownTint;
        float ownIntensity;
    };
    void Light(const Entry& entry) const;

    std::vector<Entry> m_Shadows;
    std::optional<SceneLight> m_Light;
    std::unordered_map<std::string, std::optional<SceneLight>> m_Presets;
};
} // namespace Game

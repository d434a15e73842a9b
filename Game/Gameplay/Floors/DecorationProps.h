#pragma once
// Decoration props: prefabs placed in a floor scene after its blocks. The
// prop's root turns about its up axis by a random multiple of its step, tints
// its lights and glows with a colour of the floor's preset, and shows only the
// keyed parts it is told to, each with a named material.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Gameplay/Floors/FloorSceneLoading.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Transform.h"

namespace Game
{
#define GAME_DECORATION_PART_KEY(X) X(Base, 0) X(Cover, 1) X(Trim, 2) X(Crest, 3)
GAME_ENUM(DecorationPartKey, "Game.DecorationPartKey", false, GAME_DECORATION_PART_KEY)

// A light or glow of a prop. Its switch follows the device tier: a light is off
// on tier 1, a glow off on tiers 1 and 2 unless it always shows.
class PropLightEffect : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Color Colour{1, 1, 1, 1};
    float Intensity = 1;
    bool KeepOwnColour = false;
    bool KeepOwnIntensity = false;

    void Switch(bool on);
};
class PropGlowEffect : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Color Colour{1, 1, 1, 1};
    float Intensity = 1;
    bool KeepOwnColour = false;
    bool KeepOwnIntensity = false;
    bool AlwaysShow = false;

    void Switch(bool on);
};
// An object shown only while the prop's tint intensity is positive.
class PropIntensityObject : public OrvanEngine::MonoBehaviour
{
};

class DecorationPart : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kMaterialFolder = "Materials/Decorations/";
    static constexpr const char* kMaterialSeparator = "_";

    int32_t PartKey = 0;

    const OrvanEngine::Ref<OrvanEngine::Transform>& get_CachedTransform() const { return m_Transform; }
    void set_CachedTransform(OrvanEngine::Ref<OrvanEngine::Transform> t) { m_Transform = std::move(t); }
    const OrvanEngine::Ref<OrvanEngine::Renderer>& get_PartRenderer() const { return m_Renderer; }
    void set_PartRenderer(OrvanEngine::Ref<OrvanEngine::Renderer> r) { m_Renderer = std::move(r); }

    void Awake() { Initialize(); }
    void Initialize();
    // Folder, key name, separator and name; an empty name: nothing.
    void SetMaterial(const std::string& name);

private:
    OrvanEngine::Ref<OrvanEngine::Transform> m_Transform;
    OrvanEngine::Ref<OrvanEngine::Renderer> m_Renderer;
};

class DecorationProp : public OrvanEngine::MonoBehaviour
{
public:
    // The shader a weak device's renderers trade for a cheaper one, and the two cheaper ones.
    static constexpr const char* kRichShader = "Decoration/Lit";
    static constexpr const char* kSimpleShader = "Decoration/Simple";
    static constexpr const char* kMobileShader = "Decoration/Mobile";
    static constexpr const char* kNegativeStepMessage = "A decoration prop's rotation step is negative: ";

    int32_t RotationStep = 0;
    OrvanEngine::Quaternion InitialRotation = OrvanEngine::Quaternion::get_identity();
    OrderedDict<int32_t, std::vector<OrvanEngine::Ref<DecorationPart>>> PartsByKey;

    const OrvanEngine::Ref<OrvanEngine::Transform>& get_CachedTransform() const { return m_Transform; }
    void set_CachedTransform(OrvanEngine::Ref<OrvanEngine::Transform> t) { m_Transform = std::move(t); }
    const OrvanEngine::Ref<OrvanEngine::GameObject>& get_ExtraObject() const { return m_Extra; }
    void set_ExtraObject(OrvanEngine::Ref<OrvanEngine::GameObject> o) { m_Extra = std::move(o); }
    const std::vector<OrvanEngine::Ref<PropLightEffect>>& get_LightEffects() const { return m_Lights; }
    void set_LightEffects(std::vector<OrvanEngine::Ref<PropLightEffect>> v) { m_Lights = std::move(v); }
    const std::vector<OrvanEngine::Ref<PropGlowEffect>>& get_GlowEffects() const { return m_Glows; }
    void set_GlowEffects(std::vector<OrvanEngine::Ref<PropGlowEffect>> v) { m_Glows = std::move(v); }
    const std::vector<OrvanEngine::Ref<PropIntensityObject>>& get_IntensityObjects() const { return m_IntensityObjects; }
    void set_IntensityObjects(std::vector<OrvanEngine::Ref<PropIntensityObject>> v) { m_IntensityObjects = std::move(v); }
    const std::vector<OrvanEngine::Ref<OrvanEngine::Renderer>>& get_Renderers() const { return m_Renderers; }
    void set_Renderers(std::vector<OrvanEngine::Ref<OrvanEngine::Renderer>> v) { m_Renderers = std::move(v); }
    const std::vector<OrvanEngine::Ref<DecorationPart>>& get_Parts() const { return m_Parts; }
    void set_Parts(std::vector<OrvanEngine::Ref<DecorationPart>> v) { m_Parts = std::move(v); }

    const OrvanEngine::Color& get_TintColor() const { return m_TintColour; }
    float get_TintIntensity() const { return m_TintIntensity; }

    void Awake() { Initialize(); }
    void Initialize();
    void SetTint(const OrvanEngine::Color& colour, float intensity);
    void RandomizeRotation();
    // Part key to material name; none: every part hidden.
    void ShowParts(const OrderedDict<int32_t, std::string>* materials);
    // Nothing to do for a prop.
    void Refresh() {}

private:
    OrvanEngine::Ref<OrvanEngine::Transform> m_Transform;
    OrvanEngine::Ref<OrvanEngine::GameObject> m_Extra;
    std::vector<OrvanEngine::Ref<PropLightEffect>> m_Lights;
    std::vector<OrvanEngine::Ref<PropGlowEffect>> m_Glows;
    std::vector<OrvanEngine::Ref<PropIntensityObject>> m_IntensityObjects;
    std::vector<OrvanEngine::Ref<OrvanEngine::Renderer>> m_Renderers;
    std::vector<OrvanEngine::Ref<DecorationPart>> m_Parts;
    OrvanEngine::Color m_TintColour{};
    float m_TintIntensity = 0;
};

class FloorDefinition;

// A point of a floor scene that the floor's load dresses after its blocks: a
// prop of the point's kind drawn from the floor's block set, tinted with a
// colour of the floor's preset while the game plays, turned by its step, and
// showing only the part the point names, with the point's material.
class DecorationPoint : public DecorationSpot
{
public:
    static constexpr const char* kPlacedSuffix = " [prop]";

    int32_t Kind = 0;
    int32_t PartKey = -1;   // negative: every part hidden
    OrvanEngine::Ref<OrvanEngine::String> Material;
    OrvanEngine::Ref<OrvanEngine::GameObject> Instance;

    // A kind without a prefab in the block set places nothing; a second call replaces the first prop.
    void Place(const FloorDefinition& floor);
};

void RegisterDecorationPropClasses(OrvanEngine::ScriptImageBuilder& image);
} // namespace Game

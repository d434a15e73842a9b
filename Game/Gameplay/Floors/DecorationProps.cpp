/*
 * Places decoration props on a floor and adapts them to device and environment.
 * DecorationPoint::Place picks a prefab path for the floor's block set, instantiates it under the
 * point, then tints, turns and dresses the copy through its DecorationProp. The prop works on
 * component lists gathered once by Initialize, passing colour and intensity to lights and glows
 * and material names to parts. DeviceTier decides which effects are shown and which shader the
 * renderers use.
 */
#include "Game/Gameplay/Floors/DecorationProps.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Config/DeviceTier.h"
#include "Game/Base/Text.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/SpawnPickTable.h"
#include "Game/Generic/CollectionUtil.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
template <class T>
std::vector<OrvanEngine::Ref<T>> ActiveUnder(const OrvanEngine::Component& root)
{
    std::vector<OrvanEngine::Ref<T>> out;
    // Passing false leaves out components on inactive objects, so whatever is switched off when
    // Initialize runs is missing from the prop's lists.
    for (const OrvanEngine::Ref<T>& c : root.GetComponentsInChildren<T>(false))
        out.push_back(c);
    return out;
}

void SwitchRenderer(const OrvanEngine::Component& effect, bool on)
{
    if (OrvanEngine::Ref<OrvanEngine::Renderer> r = effect.GetComponent<OrvanEngine::Renderer>())
        r->set_enabled(on);
}
} // namespace

void PropLightEffect::Switch(bool on)
{
    // On tier 1 the light stays off whatever is asked. The renderer and this component are
    // switched together.
    const bool shown = DeviceTier::Get() > 1 && on;
    SwitchRenderer(*this, shown);
    set_enabled(shown);
}

// AlwaysShow lifts the tier limit but not the request: on tier 2 such a glow shows when on is true
// and hides when it is false.
void PropGlowEffect::Switch(bool on) { SwitchRenderer(*this, (DeviceTier::Get() > 2 || AlwaysShow) && on); }

// ---- Parts -------------------------------------------------------------------------------

void DecorationPart::Initialize()
{
    m_Transform = get_transform();
    m_Renderer = GetComponent<OrvanEngine::Renderer>();
}

void DecorationPart::SetMaterial(const std::string& name)
{
    // Allows the call before Initialize has run; m_Renderer is needed below.
    if (m_Transform.IsNullReference())
        Initialize();
    // An empty name means "keep the current material"; ShowParts relies on this to show a part
    // unchanged.
    if (name.empty())
        return;
    const std::string path = std::string(kMaterialFolder) + EnumText(static_cast<DecorationPartKey>(PartKey)) + kMaterialSeparator + name;
    // A path that loads nothing leaves the part without a material (the loader logs it).
    Deref(m_Renderer.Get()).set_sharedMaterial(ResourceUtil::LoadCopy<OrvanEngine::Material>(path));
}

// ---- Props -------------------------------------------------------------------------------

void DecorationProp::Initialize()
{
    m_Transform = get_transform();
    m_Lights = ActiveUnder<PropLightEffect>(*this);
    m_Glows = ActiveUnder<PropGlowEffect>(*this);
    m_IntensityObjects = ActiveUnder<PropIntensityObject>(*this);
    m_Renderers = ActiveUnder<OrvanEngine::Renderer>(*this);
    m_Parts = ActiveUnder<DecorationPart>(*this);
    // Cleared first so that a second Initialize does not list the same parts twice. Several parts
    // may share one key.
    PartsByKey.Clear();
    for (const OrvanEngine::Ref<DecorationPart>& part : m_Parts)
        PartsByKey[part->PartKey].push_back(part);

    // Weak devices draw the props with cheaper shaders; the mobile one only where the platform is 11.
    const int32_t tier = m_Renderers.empty() ? 0 : DeviceTier::Get();
    // Stays null when nothing is to be swapped: on tier 3 outside Android, on any tier above 3,
    // and for a prop without renderers, whose tier counts as 0.
    const char* replacement = nullptr;
    if (tier == 1 || tier == 2)
        replacement = kSimpleShader;
    else if (tier == 3 && OrvanEngine::Application::get_platform() == OrvanEngine::RuntimePlatform::Android)
        replacement = kMobileShader;
    if (replacement)
        for (const OrvanEngine::Ref<OrvanEngine::Renderer>& r : m_Renderers)
        {
            // This is the shared material, so the swap reaches every renderer using it. Later
            // props with the same material find the replacement's name and skip it.
            OrvanEngine::Material& material = Deref(Deref(r.Get()).get_sharedMaterial().Get());
            if (Deref(material.get_shader().Get()).get_name()->ToUTF8() == kRichShader)
                material.set_shader(OrvanEngine::Shader::Find(replacement));
        }
    // Kept as the base for RandomizeRotation, so repeated calls start from this orientation
    // instead of adding up.
    InitialRotation = m_Transform->get_localRotation();
}

void DecorationProp::SetTint(const OrvanEngine::Color& colour, float intensity)
{
    if (m_Transform.IsNullReference())
        Initialize();
    // Zero or negative intensity switches the effects off and hides the intensity objects.
    const bool on = intensity > 0;
    for (const OrvanEngine::Ref<PropLightEffect>& light : m_Lights)
    {
        if (!light->KeepOwnColour)
            light->Colour = colour;
        // An effect that keeps its own intensity is not switched here either, so it stays as it
        // was even when the tint's intensity is 0.
        if (!light->KeepOwnIntensity)
        {
            light->Intensity = intensity;
            light->Switch(on);
        }
    }
    for (const OrvanEngine::Ref<PropGlowEffect>& glow : m_Glows)
    {
        if (!glow->KeepOwnColour)
            glow->Colour = colour;
        if (!glow->KeepOwnIntensity)
        {
            glow->Intensity = intensity;
            glow->Switch(on);
        }
    }
    for (const OrvanEngine::Ref<PropIntensityObject>& o : m_IntensityObjects)
        if (o)
            o->get_gameObject()->SetActive(on);
    m_TintColour = colour;
    m_TintIntensity = intensity;
}

void DecorationProp::RandomizeRotation()
{
    if (m_Transform.IsNullReference())
        Initialize();
    // A step of 0 marks a prop that must keep its orientation.
    if (RotationStep == 0)
        return;
    if (RotationStep < 0)
    {
        LogError(std::string(kNegativeStepMessage) + get_gameObject()->get_name()->ToUTF8());
        return;
    }
    // 0 to 360 / step inclusive: with a step of 90 the start orientation comes twice as often.
    const int32_t k = GameRandom::RangeInt(0, 360 / RotationStep + 1);
    // The turn is about the vertical axis, applied on top of the starting rotation. A step of 50
    // gives 360 / 50 = 7, so angles from 0 to 350; a step above 360 gives 0 and leaves the prop as
    // it started.
    m_Transform->set_localRotation(OrvanEngine::Quaternion::Euler(0.0f, static_cast<float>(RotationStep * k), 0.0f) * InitialRotation);
}

void DecorationProp::ShowParts(const OrderedDict<int32_t, std::string>* materials)
{
    // Hides every part whose key is not in materials; a null dictionary hides them all. Unlike
    // SetTint, this does not initialize the prop, so m_Parts must already be filled.
    for (const OrvanEngine::Ref<DecorationPart>& part : m_Parts)
    {
        const std::string* name = materials ? materials->TryGet(part->PartKey) : nullptr;
        part->get_gameObject()->SetActive(name != nullptr);
        if (name)
            part->SetMaterial(*name);
    }
}

// ---- Points -------------------------------------------------------------------------------

void DecorationPoint::Place(const FloorDefinition& floor)
{
    if (Instance)
        OrvanEngine::Object::Destroy(Instance);
    // Reset before the early returns below, so a point that ends up with no prop does not keep
    // pointing at the destroyed one.
    Instance = nullptr;
    const int32_t set = static_cast<int32_t>(floor.BlockSetId);
    // The set's table must be built before its paths are queried.
    SpawnPickTable::Build(set);
    if (SpawnPickTable::PathsOf(set, Kind).empty())
        return;
    const std::string path = SpawnPickTable::PickPath(set, Kind);
    OrvanEngine::Ref<OrvanEngine::GameObject> prefab = SoftCast<OrvanEngine::GameObject>(OrvanEngine::Resources::Load(path));
    if (!prefab)
        return;
    OrvanEngine::Ref<OrvanEngine::GameObject> copy = OrvanEngine::Object::Instantiate<OrvanEngine::GameObject>(prefab);
    copy->set_name(prefab->get_name()->ToUTF8() + kPlacedSuffix);
    OrvanEngine::Ref<OrvanEngine::Transform> t = copy->get_transform();
    // With false the copy keeps its local values under the new parent. Zeroing the position then
    // puts it exactly on the point, while the prefab's rotation and scale still apply relative to
    // it.
    t->SetParent(get_transform(), false);
    t->set_localPosition(OrvanEngine::Vector3(0, 0, 0));
    Instance = copy;
    if (OrvanEngine::Ref<DecorationProp> prop = copy->GetComponent<DecorationProp>())
    {
        const EnvironmentPreset& preset = Deref(floor.Environment.get());
        // Outside play mode, or with an empty colour list, the prop keeps the look of its prefab.
        // Each placed prop draws its own colour.
        if (OrvanEngine::Application::get_isPlaying() && !preset.PropTintColors.empty())
            prop->SetTint(CollectionUtil::PickRandom(preset.PropTintColors), preset.PropIntensity);
        // Also makes sure the prop is initialized, which ShowParts needs next.
        prop->RandomizeRotation();
        OrderedDict<int32_t, std::string> materials;
        // A negative PartKey shows no part at all. Otherwise the parts with that key are shown,
        // and a null Material becomes an empty name, which leaves their material untouched.
        if (PartKey >= 0)
            materials.Set(PartKey, Material ? OrvanEngine::ToUTF8(Material) : std::string());
        prop->ShowParts(PartKey >= 0 ? &materials : nullptr);
    }
    const OrvanEngine::Vector3 at = t->get_position();
    Log("Decoration: " + path + " at " + ToText(at.x) + ", " + ToText(at.y) + ", " + ToText(at.z));
}

void RegisterDecorationPropClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    // Colour and Intensity are not registered here because SetTint supplies them at run time; the
    // registered flags decide whether it may.
    img.Class<PropLightEffect>("Game", "PropLightEffect")
        .Base<MonoBehaviour>()
        .Field("KeepOwnColour", &PropLightEffect::KeepOwnColour)
        .Field("KeepOwnIntensity", &PropLightEffect::KeepOwnIntensity);
    img.Class<PropGlowEffect>("Game", "PropGlowEffect")
        .Base<MonoBehaviour>()
        .Field("KeepOwnColour", &PropGlowEffect::KeepOwnColour)
        .Field("KeepOwnIntensity", &PropGlowEffect::KeepOwnIntensity)
        .Field("AlwaysShow", &PropGlowEffect::AlwaysShow);
    img.Class<PropIntensityObject>("Game", "PropIntensityObject").Base<MonoBehaviour>();
    img.Class<DecorationPart>("Game", "DecorationPart").Base<MonoBehaviour>().Field("PartKey", &DecorationPart::PartKey).Method("Awake", &DecorationPart::Awake);
    img.Class<DecorationProp>("Game", "DecorationProp")
        .Base<MonoBehaviour>()
        .Field("RotationStep", &DecorationProp::RotationStep)
        .Method("Awake", &DecorationProp::Awake);
    img.Class<DecorationPoint>("Game", "DecorationPoint")
        .Base<DecorationSpot>()
        .Field("Kind", &DecorationPoint::Kind)
        .Field("PartKey", &DecorationPoint::PartKey)
        .Field("Material", &DecorationPoint::Material);
}
} // namespace Game

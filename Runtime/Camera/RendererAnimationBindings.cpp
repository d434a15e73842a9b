/*
 * Connects animation curves to renderer state in two stages. GenerateBinding parses a path into a
 * 32-bit word, then GetValueType or BindValue turns that word into its bound form: a material
 * slot, a property id with component bits, or a blend-shape channel index. The get and set methods
 * expect curve.hash in that bound form, so a word that still holds a name hash must not reach
 * them. Property values go into the renderer's own sheet, which reads consult before the
 * materials. The binding objects sit in file-level pointers that the paired register and
 * unregister functions create and delete.
 */
#include "Runtime/Camera/RendererAnimationBindings.h"

#include <cstdlib>

#include "Runtime/Camera/IEnlighten.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Camera/Sprites/SpriteRenderer.h"
#include "Runtime/Graphics/Mesh/BlendShapes.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Ends with the bracket, so the slot number starts right after the prefix.
const char kMaterialSlotPrefix[] = "m_Materials.Array.data[";
const char kMaterialPropertyPrefix[] = "material.";
const char kBlendShapePrefix[] = "blendShape.";
const char kBlendShapeWeightPrefix[] = "m_BlendShapeWeights.Array.data[";
const char kReceiveShadowsProperty[] = "m_ReceiveShadows";
const char kSpriteProperty[] = "m_Sprite";
// Returned as the value type of a slot curve, where a class ID tells which kind of object the
// curve refers to. It is separate from the slot binding type in the header, which happens to be 21
// as well.
const int32_t kClassMaterial = 21;

// These pointers own the bindings. Null means not registered, which the register and unregister
// functions use as their guard against running twice.
RendererAnimationBinding* s_MaterialSlots = nullptr;
RendererMaterialAnimationBinding* s_MaterialProperties = nullptr;
GenericPropertyBinding* s_ReceiveShadows = nullptr;
BlendshapePropertyBinding* s_BlendShapes = nullptr;
SpriteRendererAnimationBinding* s_Sprite = nullptr;
// Stays -1 until the name table exists. A property id cut from a binding word is never negative,
// so an unresolved value matches no property.
int32_t s_EmissionColorID = -1;

// A string shorter than the prefix simply compares unequal.
bool HasPrefix(const std::string& s, const char* prefix) { return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0; }

// The decimal number at the start of text, -1 when there is none.
long LeadingIndex(const char* text)
{
    // Parsing stops at the first non-digit, so "12]" gives 12, while "]" consumes nothing and
    // gives -1. A minus sign is accepted, so callers must reject every negative result.
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    return end == text ? -1 : n;
}

// The type is tested before the cast because a curve's target may be null or some other kind of
// object; both give null, and callers then do nothing or return a default.
Renderer* BoundRenderer(const AnimationBoundCurve& curve)
{
    return curve.target && curve.target->Is<Renderer>() ? static_cast<Renderer*>(curve.target) : nullptr;
}

SkinnedMeshRenderer* BoundSkinnedRenderer(Object* target)
{
    return target && target->Is<SkinnedMeshRenderer>() ? static_cast<SkinnedMeshRenderer*>(target) : nullptr;
}

SpriteRenderer* BoundSpriteRenderer(Object* target)
{
    return target && target->Is<SpriteRenderer>() ? static_cast<SpriteRenderer*>(target) : nullptr;
}

uint32_t PropertyNameHash(const std::string& name) { return FastPropertyName::NameHash(name.c_str()); }

// Resolved once the shader module's name table exists.
int32_t EmissionColorID()
{
    // Tried again on each call until the table exists, then cached.
    if (s_EmissionColorID == -1 && FastPropertyName::TableExists())
        s_EmissionColorID = FastPropertyName::GetOrCreate("_EmissionColor");
    return s_EmissionColorID;
}

// The mask drops the two flag bits above the component. For a "b" letter the word's top bits are
// 0x60000000; shifted down that is 6, and 6 & 3 leaves component 2.
int ComponentOf(uint32_t word) { return static_cast<int>((word >> kMaterialBindingComponentShift) & 3); }

// The bound property's value in one sheet: a whole float, or one component of a vector.
bool ReadFromSheet(const ShaderPropertySheet& sheet, uint32_t word, float& out)
{
    // Needs a word already bound by GetValueType, since the low 28 bits are taken as a property id
    // and not as a name hash.
    const int32_t id = static_cast<int32_t>(word & kMaterialBindingPropertyMask);
    if (word & kMaterialBindingWholeFloat)
    {
        // GenerateBinding never sets both flags together, so such a word names nothing readable.
        if (word & kMaterialBindingColorLetter)
            return false;
        const int i = sheet.FindPropertyIndex(id, ShaderPropertySheet::kFloat);
        if (i < 0)
            return false;
        out = sheet.GetFloatAt(i);
        return true;
    }
    // Floats and vectors are looked up by kind, so a component curve finds nothing when the sheet
    // has the property only as a float. The out value is left untouched on failure.
    const int i = sheet.FindPropertyIndex(id, ShaderPropertySheet::kVector);
    if (i < 0)
        return false;
    out = sheet.GetVectorAt(i)[ComponentOf(word)];
    return true;
}

// The vector the renderer's materials give the property, the first that has it; zero otherwise.
Vector4f MaterialVector(Renderer& renderer, int32_t id)
{
    // Slots are searched in order and empty ones skipped, the same order GetFloatValue uses, so a
    // first write starts from the vector that reads were returning.
    for (const PPtr<Material>& slot : renderer.GetMaterials())
        if (Material* m = slot)
        {
            const ShaderPropertySheet& sheet = m->GetProperties();
            const int i = sheet.FindPropertyIndex(id, ShaderPropertySheet::kVector);
            if (i >= 0)
                return sheet.GetVectorAt(i);
        }
    return Vector4f(0, 0, 0, 0);
}
} // namespace

// ---------------------------------------------------------------- material slots

bool RendererAnimationBinding::GenerateBinding(const std::string& path, bool isObjectReference, AnimationGenericBinding& out) const
{
    // In a path with the right prefix the first bracket is the prefix's own last character, so the
    // number begins at open + 1. "m_Materials.Array.data[2]" gives hash 2.
    const size_t open = path.find('['), close = path.find(']');
    if (close == std::string::npos || open == std::string::npos || !HasPrefix(path, kMaterialSlotPrefix))
        return false;
    const long index = LeadingIndex(path.c_str() + open + 1);
    if (index < 0 || !isObjectReference)
        return false;
    out.hash = static_cast<uint32_t>(index);
    out.isObjectReference = true;
    return true;
}

// The hash is already the slot number, so binding passes it through unchanged.
int32_t RendererAnimationBinding::GetValueType(const AnimationGenericBinding& binding, uint32_t& valueOut) const
{
    valueOut = binding.hash;
    return kClassMaterial;
}

void RendererAnimationBinding::SetPPtrValue(const AnimationBoundCurve& curve, int32_t instanceID) const
{
    Renderer* r = BoundRenderer(curve);
    // A clip may name more slots than this renderer has. Such a curve is ignored; animation never
    // grows the material list.
    if (r && curve.hash < static_cast<uint32_t>(r->GetMaterialCount()))
        r->SetMaterial(static_cast<int>(curve.hash), instanceID);
}

// Gives 0, meaning no object, when the target is not a renderer or the slot is out of range.
int32_t RendererAnimationBinding::GetPPtrValue(const AnimationBoundCurve& curve) const
{
    const Renderer* r = BoundRenderer(curve);
    if (!r || curve.hash >= static_cast<uint32_t>(r->GetMaterialCount()))
        return 0;
    return r->GetMaterialID(static_cast<int>(curve.hash));
}

// ---------------------------------------------------------------- material properties

bool RendererMaterialAnimationBinding::GenerateBinding(const std::string& path, bool isObjectReference, AnimationGenericBinding& out) const
{
    if (isObjectReference || !HasPrefix(path, kMaterialPropertyPrefix))
        return false;
    const std::string name = path.substr(std::char_traits<char>::length(kMaterialPropertyPrefix));
    const size_t dot = name.find('.');
    // Without a second dot the whole remainder is the name of a float property, as in
    // "material._Cutoff".
    if (dot == std::string::npos)
    {
        // The name is entered in the table now because GetValueType later has just the hash to
        // find the property by.
        FastPropertyName::GetOrCreate(name.c_str());
        out.hash = PropertyNameHash(name) | kMaterialBindingWholeFloat;
        out.isObjectReference = false;
        return true;
    }
    const std::string property = name.substr(0, dot), letter = name.substr(dot + 1);
    // Rejects an empty suffix as well as longer ones, such as "x.y" left over from a path with a
    // further dot.
    if (letter.size() != 1)
        return false;
    static const char kColorLetters[] = "rgba", kVectorLetters[] = "xyzw";
    uint32_t bits = 0;
    // The search length of 4 leaves out the string's terminator. The two letter sets do not
    // overlap, so a letter decides both component and kind: "g" gives 1 << 28 plus the colour bit,
    // 0x50000000, while "y" gives 0x10000000.
    if (const char* c = std::char_traits<char>::find(kColorLetters, 4, letter[0]))
        bits = (static_cast<uint32_t>(c - kColorLetters) << kMaterialBindingComponentShift) | kMaterialBindingColorLetter;
    else if (const char* v = std::char_traits<char>::find(kVectorLetters, 4, letter[0]))
        bits = static_cast<uint32_t>(v - kVectorLetters) << kMaterialBindingComponentShift;
    else
        return false;
    // Only reached with a valid letter, so a rejected path adds no name to the table.
    FastPropertyName::GetOrCreate(property.c_str());
    out.hash = PropertyNameHash(property) | bits;
    out.isObjectReference = false;
    return true;
}

int32_t RendererMaterialAnimationBinding::GetValueType(const AnimationGenericBinding& binding, uint32_t& valueOut) const
{
    // Swaps the 28-bit hash for the property id and keeps the top four bits as they were. An id of
    // -1 becomes 0x0FFFFFFF under the mask, the value SetFloatValue refuses to write.
    const int32_t id = FastPropertyName::FindByNameHash(binding.hash & kMaterialBindingPropertyMask);
    valueOut = (binding.hash & ~kMaterialBindingPropertyMask) | (static_cast<uint32_t>(id) & kMaterialBindingPropertyMask);
    return kAnimationValueFloat;
}

float RendererMaterialAnimationBinding::GetFloatValue(const AnimationBoundCurve& curve) const
{
    Renderer* r = BoundRenderer(curve);
    if (!r)
        return 0.0f;
    float value = 0.0f;
    // The renderer's own sheet comes first because SetFloatValue writes there, so an animated
    // value reads back even when the materials hold another.
    if (const ShaderPropertySheet* own = r->GetPropertySheet(); own && ReadFromSheet(*own, curve.hash, value))
        return value;
    // The first material in slot order that has the property decides; later ones are not
    // consulted.
    for (const PPtr<Material>& slot : r->GetMaterials())
        if (Material* m = slot; m && ReadFromSheet(m->GetProperties(), curve.hash, value))
            return value;
    return 0.0f;
}

// Writes one float or one vector component to the renderer's own sheet, leaving the materials
// themselves unchanged, so other renderers using them are not affected.
void RendererMaterialAnimationBinding::SetFloatValue(const AnimationBoundCurve& curve, float value) const
{
    Renderer* r = BoundRenderer(curve);
    if (!r)
        return;
    const uint32_t word = curve.hash;
    const int32_t id = static_cast<int32_t>(word & kMaterialBindingPropertyMask);
    // This test comes before GetPropertiesForWrite, so a property that was never resolved does not
    // touch the renderer's sheet.
    if (static_cast<uint32_t>(id) == kMaterialBindingPropertyMask)
        return;
    // The sheet is the renderer's own from here on: nodes already built keep the one they hold.
    ShaderPropertySheet& sheet = r->GetPropertiesForWrite();
    if (word & kMaterialBindingWholeFloat)
    {
        // The hash must be refreshed on this path too, because it returns before the shared update
        // below.
        sheet.SetFloat(id, 0, value);
        sheet.UpdateHash();
        return;
    }
    const int component = ComponentOf(word);
    // A vector new to the sheet starts from the materials' value, so the other components stay.
    const Vector4f initial = sheet.FindPropertyIndex(id, ShaderPropertySheet::kVector) < 0 ? MaterialVector(*r, id) : Vector4f(0, 0, 0, 0);
    // The colour flag follows the letter used in the path: "material._Color.g" writes component 1
    // marked as a colour, "material._Color.y" writes the same component as a plain vector.
    sheet.SetVectorComponent(id, component, initial, (word & kMaterialBindingColorLetter) ? ShaderPropertySheet::kColor : 0u, value);
    // The render loops tell one renderer's properties from another's by this hash.
    sheet.UpdateHash();
    // Global illumination is notified when component 2 is written, not for each component. With
    // curves applied in r, g, b order that means one update, after all three are in the sheet.
    // Renderers whose real-time lightmap index is 0xFFFE or higher are left out.
    if (component != 2 || id != EmissionColorID() || r->GetRealtimeLightmapIndex() > 0xFFFD)
        return;
    IEnlighten* gi = GetLightmapSettingsGIListener();
    const int i = sheet.FindPropertyIndex(id, ShaderPropertySheet::kVector);
    if (!gi || i < 0)
        return;
    // The curve supplied one component but the listener takes four, so the whole vector is read
    // back after the write.
    const Vector4f c = sheet.GetVectorAt(i);
    const float colour[4] = {c.x, c.y, c.z, c.w};
    gi->UpdateRendererEmissive(r, colour);
}

// ---------------------------------------------------------------- the receive-shadows switch

static float GetReceiveShadowsValue(Object& target, const AnimationBoundCurve&)
{
    // A target that is not a renderer reads as off.
    const Renderer* r = target.Is<Renderer>() ? static_cast<const Renderer*>(&target) : nullptr;
    return r && r->GetReceiveShadows() ? 1.0f : 0.0f;
}

static void SetReceiveShadowsValue(Object& target, const AnimationBoundCurve&, float value)
{
    // Turns the curve's float into a switch: anything further than 0.001 from zero is on, so 0.5
    // and -1 both enable shadows. NaN fails both comparisons and counts as off.
    if (Renderer* r = target.Is<Renderer>() ? static_cast<Renderer*>(&target) : nullptr)
        r->SetReceiveShadows(value > 0.001f || value < -0.001f);
}

// ---------------------------------------------------------------- blend shapes

bool BlendshapePropertyBinding::GenerateBinding(const std::string& path, bool isObjectReference, AnimationGenericBinding& out) const
{
    if (isObjectReference || !HasPrefix(path, kBlendShapePrefix))
        return false;
    // The channel's name is hashed rather than resolved, because no mesh is known here; BindValue
    // finds the index once there is a target.
    out.hash = AnimationPropertyHash(path.substr(std::char_traits<char>::length(kBlendShapePrefix)));
    out.isObjectReference = false;
    return true;
}

// Resolves the name hash against the target's current mesh. Without a skinned renderer, a mesh or
// a matching channel the curve stays unbound and valueOut is not written.
int32_t BlendshapePropertyBinding::BindValue(Object& target, const AnimationGenericBinding& binding, uint32_t& valueOut) const
{
    const SkinnedMeshRenderer* r = BoundSkinnedRenderer(&target);
    const Mesh* mesh = r ? r->GetMesh() : nullptr;
    if (!mesh)
        return kAnimationValueUnknown;
    const int index = GetBlendShapeChannelIndex(mesh->GetBlendShapeData(), binding.hash);
    if (index < 0)
        return kAnimationValueUnknown;
    // From here on the curve carries a channel index in place of the name hash, which is what the
    // weight methods below pass on.
    valueOut = static_cast<uint32_t>(index);
    return kAnimationValueFloat;
}

// Expects the channel index from BindValue in curve.hash; a target of another type reads as weight
// 0.
float BlendshapePropertyBinding::GetFloatValue(const AnimationBoundCurve& curve) const
{
    const SkinnedMeshRenderer* r = BoundSkinnedRenderer(curve.target);
    return r ? r->GetBlendShapeWeight(curve.hash) : 0.0f;
}

void BlendshapePropertyBinding::SetFloatValue(const AnimationBoundCurve& curve, float value) const
{
    if (SkinnedMeshRenderer* r = BoundSkinnedRenderer(curve.target))
        r->SetBlendShapeWeight(curve.hash, value);
}

// Goes from a serialized index to a clip attribute: "m_BlendShapeWeights.Array.data[3]" becomes
// "blendShape." followed by the name of channel 3. An empty string means the path does not name a
// channel of this mesh.
std::string BlendshapePropertyBinding::SerializedPathToAttribute(Object& target, const std::string& path) const
{
    const SkinnedMeshRenderer* r = BoundSkinnedRenderer(&target);
    const Mesh* mesh = r ? r->GetMesh() : nullptr;
    if (!mesh || !HasPrefix(path, kBlendShapeWeightPrefix))
        return std::string();
    const long index = LeadingIndex(path.c_str() + std::char_traits<char>::length(kBlendShapeWeightPrefix));
    const BlendShapeData& shapes = mesh->GetBlendShapeData();
    // The negative test comes before the cast to an unsigned size, and also covers a path with no
    // number.
    if (index < 0 || static_cast<size_t>(index) >= shapes.channels.size())
        return std::string();
    return std::string(kBlendShapePrefix) + GetBlendShapeChannelName(shapes, static_cast<int>(index));
}

std::string BlendshapePropertyBinding::CurveAttributeToSerializedPath(const AnimationGenericBinding& bound) const
{
    // Works on a bound hash only: index 3 gives "m_BlendShapeWeights.Array.data[3]", while an
    // unbound name hash would print as a meaningless index.
    return std::string(kBlendShapeWeightPrefix) + std::to_string(bound.hash) + "]";
}

// ---------------------------------------------------------------- a sprite renderer's sprite

bool SpriteRendererAnimationBinding::GenerateBinding(const std::string& path, bool isObjectReference, AnimationGenericBinding& out) const
{
    // The path must match exactly, unlike the prefix tests of the other bindings, since there is
    // no name or index to follow it.
    if (!isObjectReference || path != kSpriteProperty)
        return false;
    // A sprite renderer has a single sprite, so there is nothing to select and the hash stays 0.
    out.hash = 0;
    out.isObjectReference = true;
    return true;
}

int32_t SpriteRendererAnimationBinding::GetValueType(const AnimationGenericBinding& binding, uint32_t& valueOut) const
{
    valueOut = binding.hash;
    return ClassID(Sprite);
}

void SpriteRendererAnimationBinding::SetPPtrValue(const AnimationBoundCurve& curve, int32_t instanceID) const
{
    if (SpriteRenderer* r = BoundSpriteRenderer(curve.target))
        r->SetSprite(instanceID);
}

// Gives 0 when the target is not a sprite renderer.
int32_t SpriteRendererAnimationBinding::GetPPtrValue(const AnimationBoundCurve& curve) const
{
    const SpriteRenderer* r = BoundSpriteRenderer(curve.target);
    return r ? r->GetSpriteID() : 0;
}

// ---------------------------------------------------------------- registration

void RegisterRendererAnimationBindings()
{
    IAnimationBindingRegistry* registry = GetAnimationBindingRegistry();
    // The three bindings are created and deleted together, so testing one pointer stands for all.
    // A second call returns here instead of leaking and registering duplicates.
    if (!registry || s_MaterialSlots)
        return;
    s_MaterialSlots = new RendererAnimationBinding();
    s_MaterialProperties = new RendererMaterialAnimationBinding();
    s_ReceiveShadows = new GenericPropertyBinding();
    // The property is added before the binding is registered, so the registry never sees it empty.
    // The value is declared a bool, though its accessors pass floats.
    s_ReceiveShadows->AddProperty(kReceiveShadowsProperty, kAnimationValueBool, &GetReceiveShadowsValue, &SetReceiveShadowsValue);
    registry->RegisterBinding(ClassID(Renderer), kRendererMaterialSlotBindingType, s_MaterialSlots);
    registry->RegisterBinding(ClassID(Renderer), kRendererMaterialPropertyBindingType, s_MaterialProperties);
    registry->RegisterBinding(ClassID(Renderer), kRendererReceiveShadowsBindingType, s_ReceiveShadows);
}

void UnregisterRendererAnimationBindings()
{
    if (!s_MaterialSlots)
        return;
    // Unregistering comes before the deletes so that the registry does not keep pointers to freed
    // objects. If the registry is already gone, the bindings are still deleted.
    if (IAnimationBindingRegistry* registry = GetAnimationBindingRegistry())
        for (int32_t type : {kRendererMaterialSlotBindingType, kRendererMaterialPropertyBindingType, kRendererReceiveShadowsBindingType})
            registry->UnregisterBinding(ClassID(Renderer), type);
    delete s_MaterialSlots;
    delete s_MaterialProperties;
    delete s_ReceiveShadows;
    // Clearing the pointers lets a later registration start afresh and makes
    // GetRendererAnimationBinding return null meanwhile.
    s_MaterialSlots = nullptr;
    s_MaterialProperties = nullptr;
    s_ReceiveShadows = nullptr;
}

// Kept apart from the general renderer bindings because it is registered under the skinned
// renderer's class and has its own guard pointer.
void RegisterBlendshapeBinding()
{
    IAnimationBindingRegistry* registry = GetAnimationBindingRegistry();
    if (!registry || s_BlendShapes)
        return;
    s_BlendShapes = new BlendshapePropertyBinding();
    registry->RegisterBinding(ClassID(SkinnedMeshRenderer), kBlendShapeAnimationBindingType, s_BlendShapes);
}

void UnregisterBlendshapeBinding()
{
    if (!s_BlendShapes)
        return;
    // As above, the registry lets go of the binding before it is deleted.
    if (IAnimationBindingRegistry* registry = GetAnimationBindingRegistry())
        registry->UnregisterBinding(ClassID(SkinnedMeshRenderer), kBlendShapeAnimationBindingType);
    delete s_BlendShapes;
    s_BlendShapes = nullptr;
}

// Follows the same pattern for the sprite renderer's class; without a registry nothing is
// allocated, so the matching unregister call returns at once.
void RegisterSpriteRendererBinding()
{
    IAnimationBindingRegistry* registry = GetAnimationBindingRegistry();
    if (!registry || s_Sprite)
        return;
    s_Sprite = new SpriteRendererAnimationBinding();
    registry->RegisterBinding(ClassID(SpriteRenderer), kSpriteRendererBindingType, s_Sprite);
}

void UnregisterSpriteRendererBinding()
{
    if (!s_Sprite)
        return;
    if (IAnimationBindingRegistry* registry = GetAnimationBindingRegistry())
        registry->UnregisterBinding(ClassID(SpriteRenderer), kSpriteRendererBindingType);
    delete s_Sprite;
    s_Sprite = nullptr;
}

const IAnimationBinding* GetRendererAnimationBinding(int32_t bindingType)
{
    // The result is still owned by this file and becomes invalid at the matching unregister call,
    // so callers should not keep it past that point.
    switch (bindingType)
    {
    case kBlendShapeAnimationBindingType: return s_BlendShapes;
    case kRendererMaterialSlotBindingType: return s_MaterialSlots;
    case kRendererMaterialPropertyBindingType: return s_MaterialProperties;
    case kSpriteRendererBindingType: return s_Sprite;
    case kRendererReceiveShadowsBindingType: return s_ReceiveShadows;
    default: return nullptr;
    }
}

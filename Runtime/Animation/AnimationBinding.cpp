/*
 * Turns legacy curve names into bound records and writes blended floats through them.
 * BindLegacyCurve resolves game object, transform and material curves itself, with
 * ParseMaterialAttribute splitting the material names, while BindGenericLegacyCurve hands a curve
 * to the binding cache. SetLegacyBoundCurveValue later picks the way to write from the record's
 * bind type. Material curves depend on one shared table of renderer functions, which must be
 * installed before they can be bound or written.
 */
#include "Runtime/Animation/AnimationBinding.h"

#include <limits>

#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
const LegacyRendererAccess* s_LegacyRendererAccess = nullptr;

// Each step shifts the hash by four bits and folds the top four back in, so the result stays below
// 2^28. "ab" gives 97 * 16 + 98 = 1650.
uint32_t ElfHashOfLegacyName(std::string_view text)
{
    uint32_t h = 0;
    for (char ch : text)
    {
        // Characters widen with their sign, so bytes from 0x80 up count as negative; widening them
        // as unsigned would change the hash of non-ASCII names.
        h = (h << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(ch)));
        const uint32_t g = h & 0xF0000000u;
        if (g)
            h ^= g >> 24;
        h &= ~g;
    }
    return h;
}
} // namespace

// Keeps the pointer and not a copy, so the table must live as long as curves are bound or written.
// Null makes material curves fail again.
void SetLegacyRendererAccess(const LegacyRendererAccess* access) { s_LegacyRendererAccess = access; }
const LegacyRendererAccess* GetLegacyRendererAccess() { return s_LegacyRendererAccess; }

int32_t ComputeLegacyCurveHash(std::string_view path, std::string_view attribute)
{
    const uint32_t h = ElfHashOfLegacyName(path) ^ 4u ^ ElfHashOfLegacyName(attribute);
    const int32_t v = static_cast<int32_t>(h);
    // Both hashes are below 2^28, so v is not negative. An empty path with attribute "x" gives 0 ^
    // 4 ^ 120 = 124; a result of 0 or 1 is raised to 2.
    return v < 2 ? 2 : v;
}

// "[2]._Color.g" gives slot 2, property "_Color", the vector kind and component 1, while a bare
// "_Gloss" is a float in slot 0. After false, out may be partly filled and must not be used.
bool ParseMaterialAttribute(std::string_view text, MaterialAttribute& out)
{
    out = MaterialAttribute();
    if (!text.empty() && text[0] == '[')
    {
        const size_t dot = text.find('.');
        if (dot == std::string_view::npos)
            return false;
        // "[N]" before the dot: decimal digits, checked against overflow.
        const std::string_view slot = text.substr(1, dot - 1);
        if (slot.size() < 2 || slot.back() != ']')
            return false;
        int64_t n = 0;
        for (char ch : slot.substr(0, slot.size() - 1))
        {
            if (ch < '0' || ch > '9')
                return false;
            n = n * 10 + (ch - '0');
            // Tested after each digit, so n is at most 2147483647 before the next multiplication
            // and the 64-bit value cannot overflow, however long the number is.
            if (n > std::numeric_limits<int32_t>::max())
                return false;
        }
        out.materialIndex = static_cast<int32_t>(n);
        text = text.substr(dot + 1);
    }
    if (text.empty())
        return false;
    const size_t dot = text.find('.');
    if (dot == std::string_view::npos)
    {
        out.property = core::string(text.data(), text.size());
        out.kind = kLegacyMaterialFloat;
        return true;
    }
    out.property = core::string(text.data(), dot);
    if (out.property.empty() || dot + 1 >= text.size())
        return false;
    const std::string_view rest = text.substr(dot + 1);
    const char c = rest[0];
    const bool last = rest.size() == 1;
    out.kind = kLegacyMaterialVector;
    switch (c)
    {
    case 'x': out.component = 0; break;
    case 'y': out.component = 1; break;
    case 'z': out.component = 2; break;
    case 'w': out.component = 3; break;
    case 'r':
        if (!last)
            return false;
        out.component = 0;
        break;
    case 'g': out.component = 1; break;
    case 'b': out.component = 2; break;
    case 'a': out.component = 3; break;
    case 's':
        out.kind = kLegacyMaterialScaleOffset;
        // Scale and offset share one range of components: scale takes 0 and 1, offset 2 and 3.
        // "_MainTex.offset.y" therefore gives component 3.
        out.component = rest.back() == 'x' ? 0 : 1;
        break;
    case 'o':
        out.kind = kLegacyMaterialScaleOffset;
        out.component = rest.back() == 'x' ? 2 : 3;
        break;
    default:
        return false;
    }
    return true;
}

bool BindLegacyCurve(int32_t classID, GameObject& gameObject, std::string_view attribute, LegacyBoundCurve& out)
{
    out = LegacyBoundCurve();
    Object* target = nullptr;
    int32_t type = kLegacyUnbound;
    if (classID == 1 && attribute == "m_IsActive")
    {
        target = &gameObject;
        type = kLegacyActive;
    }
    else if (classID == 4)
    {
        target = gameObject.GetTransform();
        type = attribute == "m_LocalPosition" ? kLegacyPosition
             : attribute == "m_LocalRotation" ? kLegacyRotation
             : attribute == "m_LocalScale"    ? kLegacyScale
             : attribute == "m_LocalEuler"    ? kLegacyEuler
                                              : kLegacyUnbound;
    }
    else if (classID == 21)
    {
        const LegacyRendererAccess* access = s_LegacyRendererAccess;
        MaterialAttribute m;
        if (!access || !access->findRenderer || !access->propertyID || !ParseMaterialAttribute(attribute, m))
            return false;
        target = access->findRenderer(gameObject);
        if (!target)
            return false;
        type = m.kind;
        out.materialIndex = m.materialIndex;
        out.propertyID = access->propertyID(m.property.c_str());
        out.component = m.component;
    }
    // Catches a game object attribute other than the active flag, an unknown transform attribute
    // and a class not handled above; out still has its defaults then.
    if (!target || type == kLegacyUnbound)
        return false;
    out.bindType = type;
    out.target = target;
    out.targetInstanceID = target->GetInstanceID();
    return true;
}

bool BindGenericLegacyCurve(Transform& transform, std::string_view path, int32_t classID, int32_t script, std::string_view attribute, LegacyBoundCurve& out)
{
    out = LegacyBoundCurve();
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    GenericBinding binding;
    cache.CreateGenericBinding(path, classID, script, attribute, false, binding);
    GenericBoundCurve bound;
    if (cache.BindGenericCurve(binding, transform, bound) == -1 || !bound.targetObject)
        return false;
    out.bindType = kLegacyGeneric;
    out.generic = bound;
    out.target = bound.targetObject;
    out.targetInstanceID = bound.targetObject->GetInstanceID();
    return true;
}

// Transform bind types are refused here, since they take more than one float. The target pointer
// is used as it stands, so the caller must know that the object still exists.
bool SetLegacyBoundCurveValue(const LegacyBoundCurve& curve, float value)
{
    if (curve.bindType == kLegacyGeneric)
    {
        SetBoundCurveFloatValue(curve.generic, value);
        return true;
    }
    if (curve.bindType == kLegacyActive)
    {
        GameObject* go = static_cast<GameObject*>(curve.target);
        // Blended values are rarely exact, so anything within 0.001 of zero counts as inactive:
        // 0.0005 switches off, 0.5 switches on.
        const bool active = value > 0.001f || value < -0.001f;
        // SetActive is called only on a change, so a curve that holds its value does not set the
        // state again each time.
        if (go->IsSelfActive() != active)
            go->SetActive(active);
        return true;
    }
    if (curve.bindType < kLegacyMaterialFloat || curve.bindType > kLegacyMaterialScaleOffset)
        return false;
    const LegacyRendererAccess* access = s_LegacyRendererAccess;
    if (!access || !access->materialCount || !access->setMaterialValue || curve.materialIndex >= access->materialCount(*curve.target))
        return false;
    return access->setMaterialValue(*curve.target, curve.materialIndex, curve.bindType, curve.propertyID, curve.component, value);
}

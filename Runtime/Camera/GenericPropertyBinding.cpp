/*
 * Keeps a table of animatable properties and passes curve values through their accessors.
 * GenerateBinding turns an attribute name into its hash, GetValueType turns that hash into a table
 * index, and the float accessors then read that index from the bound curve's hash field. Entries
 * are appended and not removed, so an index stays valid as long as the table does.
 */
#include "Runtime/Camera/GenericPropertyBinding.h"

#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Utilities/CRC32.h"

uint32_t GenericPropertyNameHash(const char* name)
{
    // A null name is hashed with length zero, so strlen never sees it.
    return ComputeCRC32(name, name ? std::strlen(name) : 0);
}

bool GenericPropertyBinding::AddProperty(const char* attribute, int32_t valueKind, Getter getter, Setter setter)
{
    if (m_Count >= uint32_t(kMaxProperties))
    {
        ErrorString("GenericPropertyBinding: the table already holds 16 properties; the property is not added");
        return false;
    }
    m_AttributeHashes[m_Count] = GenericPropertyNameHash(attribute);
    m_Getters[m_Count] = getter;
    m_Setters[m_Count] = setter;
    m_ValueKinds[m_Count] = valueKind;
    ++m_Count;
    return true;
}

int GenericPropertyBinding::Find(uint32_t attributeHash) const
{
    // AddProperty does not look for duplicates; with a repeated name the earlier entry wins.
    for (uint32_t i = 0; i < m_Count; ++i)
        if (m_AttributeHashes[i] == attributeHash)
            return int(i);
    return -1;
}

// The index comes from GetValueType; one from anywhere else is not followed.
float GenericPropertyBinding::GetFloatValue(const AnimationBoundCurve& curve) const
{
    if (curve.hash >= m_Count || !curve.target || !m_Getters[curve.hash])
        return 0.0f;
    return m_Getters[curve.hash](*curve.target, curve);
}

void GenericPropertyBinding::SetFloatValue(const AnimationBoundCurve& curve, float value) const
{
    if (curve.hash < m_Count && curve.target && m_Setters[curve.hash])
        m_Setters[curve.hash](*curve.target, curve, value);
}

bool GenericPropertyBinding::GenerateBinding(const std::string& attribute, bool isObjectReference, AnimationGenericBinding& out) const
{
    if (isObjectReference)
        return false;
    const uint32_t hash = GenericPropertyNameHash(attribute.c_str());
    if (Find(hash) < 0)
        return false;
    out.hash = hash;
    out.isObjectReference = false;
    return true;
}

int32_t GenericPropertyBinding::GetValueType(const AnimationGenericBinding& binding, uint32_t& indexOut) const
{
    const int i = Find(binding.hash);
    // indexOut stays untouched on this path, so test the returned kind before using it.
    if (i < 0 || binding.isObjectReference)
        return kAnimationValueUnknown;
    indexOut = uint32_t(i);
    return m_ValueKinds[i];
}

#pragma once
// Animation curves onto engine properties that no dedicated binding serves: a table
// of up to 16 properties, each found by the CRC-32 of its attribute name, with its
// value kind (100001 boolean, 100002 float) and accessors. Values travel as floats;
// a boolean reads 1 or 0. A bound curve carries the property's index.
#include <cstdint>
#include <string>

#include "Runtime/Camera/LightAnimationBinding.h"

class GenericPropertyBinding : public IAnimationBinding
{
public:
    typedef float (*Getter)(Object& target, const AnimationBoundCurve& bound);
    typedef void (*Setter)(Object& target, const AnimationBoundCurve& bound, float value);
    static constexpr int kMaxProperties = 16;

    // Appends a property; false (logged, nothing added) when the table is full.
    bool AddProperty(const char* attribute, int32_t valueKind, Getter getter, Setter setter);
    int GetCount() const { return int(m_Count); }
    // The first entry of the hash, -1 when none.
    int Find(uint32_t attributeHash) const;

    float GetFloatValue(const AnimationBoundCurve& curve) const override;
    void SetFloatValue(const AnimationBoundCurve& curve, float value) const override;
    void SetPPtrValue(const AnimationBoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const AnimationBoundCurve&) const override { return 0; }
    bool GenerateBinding(const std::string& attribute, bool isObjectReference, AnimationGenericBinding& out) const override;
    // The entry's value kind with its index in indexOut; -1 for an object reference or an unknown hash.
    int32_t GetValueType(const AnimationGenericBinding& binding, uint32_t& indexOut) const override;

private:
    uint32_t m_AttributeHashes[kMaxProperties] = {};
    Getter m_Getters[kMaxProperties] = {};
    Setter m_Setters[kMaxProperties] = {};
    int32_t m_ValueKinds[kMaxProperties] = {};
    uint32_t m_Count = 0;
};

// The standard CRC-32 of a name's bytes up to its first zero byte.
uint32_t GenericPropertyNameHash(const char* name);

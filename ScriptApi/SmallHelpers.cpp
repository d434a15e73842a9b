/*
 * Attribute default values are compared and hashed here, next to a layout tracker whose methods do
 * nothing. Equals first settles class and null cases and leaves the comparison of two real values
 * to SameValue. GetHashCode picks its input by the same kinds of value, so a change to one has to
 * be matched in the other.
 */
#include "ScriptApi/SmallHelpers.h"

#include <cstring>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptString.h"

#include "ScriptApi/Attributes.h"
#include "ScriptApi/Random.h"

namespace OrvanEngine
{
namespace
{
// The value's own equality: boxed values by class and bytes, texts by content, other objects by
// identity.
bool SameValue(ScriptObject* a, ScriptObject* b)
{
    // Dereferences the first argument without a test, so it must not be null; Equals returns
    // earlier when its own value is null.
    if (a == b)
        return true;
    // Classes must match exactly: a boxed 32-bit 1 and a boxed 64-bit 1 are different values.
    if (!b || a->GetScriptClass() != b->GetScriptClass())
        return false;
    const ScriptClass* k = a->GetScriptClass();
    // A bytewise comparison, so floating-point 0.0 and -0.0 differ although == would call them
    // equal.
    if (k && k->IsValueType())
        return std::memcmp(Unbox(a), Unbox(b), k->valueSize) == 0;
    if (k == GetCoreScriptClass(kCoreString))
        return static_cast<String*>(a)->ToUTF8() == static_cast<String*>(b)->ToUTF8();
    return false;
}
}

void DrivenRectTransformTracker::Add(const Ref<Object>&, const Ref<RectTransform>&, DrivenTransformProperties) {}

void DrivenRectTransformTracker::Clear() {}

bool DefaultValueAttribute::Equals(const ScriptObject* other) const
{
    // A null argument or an object of another class, even a derived one, yields null here and so
    // compares unequal.
    const DefaultValueAttribute* o = other && other->GetScriptClass() == GetScriptClass() ? static_cast<const DefaultValueAttribute*>(other) : nullptr;
    if (!o)
        return false;
    if (!m_Value)
        return !o->m_Value;
    return SameValue(m_Value.Get(), o->m_Value.Get());
}

// Consistent with Equals: boxed values and texts by content, other values by identity.
int32_t DefaultValueAttribute::GetHashCode() const
{
    // 32-bit FNV-1a: each byte is XORed in, then multiplied by the prime. Unsigned arithmetic
    // makes the overflow wrap, which the algorithm relies on.
    uint32_t h = 2166136261u;
    auto mix = [&h](const void* data, size_t size) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            h = (h ^ p[i]) * 16777619u;
    };
    ScriptObject* value = m_Value.Get();
    const ScriptClass* k = value ? value->GetScriptClass() : nullptr;
    // Hashes the same bytes that SameValue compares, so equal boxed values get equal hashes.
    if (k && k->IsValueType())
        mix(Unbox(value), k->valueSize);
    else if (k && k == GetCoreScriptClass(kCoreString))
    {
        const std::string text = static_cast<String*>(value)->ToUTF8();
        mix(text.data(), text.size());
    }
    else
    {
        const void* identity = value ? static_cast<const void*>(value) : static_cast<const void*>(this);
        mix(&identity, sizeof(identity));
    }
    // The upper half of the unsigned range becomes negative, so a caller using this as a bucket
    // index has to allow for that.
    return static_cast<int32_t>(h);
}
}

#pragma once
// Small value types of the screens: a price display's line (an amount and a text,
// sortable) and the settings of an eased change (a curve and a factor).
#include <cstdint>
#include <string>

#include "Game/Base/Text.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AnimationCurve.h"

namespace Game
{
class PriceLine
{
public:
    static constexpr int32_t kNoAmount = 2147483647;

    PriceLine();

    int32_t amount = kNoAmount;
    NullableText text;

    bool get_HasAmount() const { return amount != kNoAmount; }
    void Clear();
    // Negative, 0 or positive, as a sort's comparison: the smaller amount first, then
    // the texts by the root collation when both have one, then by identity.
    static int32_t Compare(const PriceLine& a, const PriceLine& b);
    static bool Less(const PriceLine& a, const PriceLine& b) { return Compare(a, b) < 0; }
    // Fixed at construction and distinct for every line: the last tie-break.
    uint64_t GetHashCode() const { return m_Hash; }

private:
    uint64_t m_Hash;
};

// A curve from (0, 0) to (1, 1) and a factor of 1 unless authored otherwise.
class CurveSettings : public OrvanEngine::ScriptObject
{
public:
    CurveSettings();

    OrvanEngine::Ref<OrvanEngine::AnimationCurve> curve;
    float factor = 1.0f;
    // The eased value at t: the curve's value (t itself without a curve) times the factor.
    float Evaluate(float t) const;
};

void RegisterScreenValueTypeClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game

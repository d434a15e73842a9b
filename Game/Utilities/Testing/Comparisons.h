#pragma once
// The concrete checks of the in-scene test framework: comparisons of flags,
// integers, floats, boxes, objects, renderer visibility, texts, transform
// positions and vector lengths, and a check that a member keeps its first value.
// A mode outside a class's listed values is a plain error, not a failure.
#include <cstdint>

#include "Game/Generic/MemberChecks.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector4.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
// A float setting of 0.0001 kept in single precision.
constexpr float kDefaultTolerance = 0.0001f;

[[noreturn]] void ThrowModeOutOfRange();

class BoolComparison : public SameTypeComparison<bool>
{
public:
    bool CompareTyped(const bool& value, const bool& other) override { return value == other; }
};

class IntComparison : public SameTypeComparison<int32_t>
{
public:
    int32_t mode = 0; // Equal, NotEqual, Greater, GreaterOrEqual, Less, LessOrEqual
    bool CompareTyped(const int32_t& value, const int32_t& other) override;
};

class FloatComparison : public SameTypeComparison<float>
{
public:
    int32_t mode = 0; // ApproximatelyEqual, NotApproximatelyEqual, Greater, Less
    double tolerance = static_cast<double>(kDefaultTolerance);
    int32_t GetHintNumber() const override { return 3; }
    bool CompareTyped(const float& value, const float& other) override;
};

class BoundsComparison : public SameTypeComparison<OrvanEngine::Bounds>
{
public:
    int32_t mode = 0; // Overlap, NoOverlap
    bool CompareTyped(const OrvanEngine::Bounds& value, const OrvanEngine::Bounds& other) override;
};

class ObjectComparison : public MemberComparison
{
public:
    int32_t mode = 0; // Equal, NotEqual
    bool Compare(const Boxed& value, const Boxed& other) override;
};

class RendererVisibleComparison : public TypedComparison<OrvanEngine::Ref<OrvanEngine::Renderer>, OrvanEngine::Ref<OrvanEngine::Camera>>
{
public:
    int32_t mode = 0; // Visible, NotVisible
    bool CompareTyped(const OrvanEngine::Ref<OrvanEngine::Renderer>& renderer, const OrvanEngine::Ref<OrvanEngine::Camera>& camera) override;
};

class TextComparison : public SameTypeComparison<OrvanEngine::Ref<OrvanEngine::String>>
{
public:
    int32_t mode = 0;           // Equal, NotEqual, Less, Greater
    int32_t comparisonMode = 4; // culture, culture ignoring case, invariant, invariant ignoring case, ordinal, ordinal ignoring case
    bool ignoreCase = false;
    bool CompareTyped(const OrvanEngine::Ref<OrvanEngine::String>& value, const OrvanEngine::Ref<OrvanEngine::String>& other) override;
    // The comparison of two texts under a mode (a missing text sorts first).
    static int32_t CompareTexts(const OrvanEngine::Ref<OrvanEngine::String>& a, const OrvanEngine::Ref<OrvanEngine::String>& b, int32_t comparisonMode);
};

class TransformPositionComparison : public SameTypeComparison<OrvanEngine::Ref<OrvanEngine::Transform>>
{
public:
    int32_t mode = 0; // Equal, NotEqual
    bool CompareTyped(const OrvanEngine::Ref<OrvanEngine::Transform>& value, const OrvanEngine::Ref<OrvanEngine::Transform>& other) override;
};

class Vector2MagnitudeComparison : public ApproximateComparer<OrvanEngine::Vector2>
{
public:
    int32_t mode = 0; // ApproximatelyEqual, NotApproximatelyEqual
    float tolerance = kDefaultTolerance;
    int32_t GetHintNumber() const override { return 3; }
    bool CompareTyped(const OrvanEngine::Vector2& value, const OrvanEngine::Vector2& other) override;
};

class Vector3MagnitudeComparison : public ApproximateComparer<OrvanEngine::Vector3>
{
public:
    int32_t mode = 0;
    double tolerance = static_cast<double>(kDefaultTolerance);
    bool CompareTyped(const OrvanEngine::Vector3& value, const OrvanEngine::Vector3& other) override;
};

class Vector4MagnitudeComparison : public ApproximateComparer<OrvanEngine::Vector4>
{
public:
    int32_t mode = 0;
    double tolerance = 0.0;
    int32_t GetHintNumber() const override { return 3; }
    bool CompareTyped(const OrvanEngine::Vector4& value, const OrvanEngine::Vector4& other) override;
};

class ValueUnchangedCheck : public MemberCheck
{
public:
    Boxed firstValue;
    bool Evaluate(const Boxed& value) override;
};

// The value's own equality: texts by content, boxed values by class and bytes,
// engine objects by engine equality, other objects by identity. A missing value
// is the null-reference error.
bool ValueEquals(const Boxed& value, const Boxed& other);

void RegisterComparisonClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game

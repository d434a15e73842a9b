#include "Game/Utilities/Testing/Comparisons.h"

#include <cmath>

#include "Game/Base/Text.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/GL.h"
#include "ScriptApi/Object.h"

namespace Game
{
using OrvanEngine::Ref;

void ThrowModeOutOfRange() { OrvanEngine::ThrowScriptException(OrvanEngine::NewExceptionObject(OrvanEngine::GetCoreScriptClass(OrvanEngine::kCoreException), "")); }

bool IntComparison::CompareTyped(const int32_t& v, const int32_t& o)
{
    switch (mode)
    {
    case 0: return v == o;
    case 1: return v != o;
    case 2: return v > o;
    case 3: return v >= o;
    case 4: return v < o;
    case 5: return v <= o;
    default: ThrowModeOutOfRange();
    }
}

bool FloatComparison::CompareTyped(const float& v, const float& o)
{
    // The difference in single precision, widened; a NaN fails every mode.
    const double d = static_cast<double>(std::fabs(v - o));
    switch (mode)
    {
    case 0: return d < tolerance;
    case 1: return d > tolerance;
    case 2: return v > o;
    case 3: return v < o;
    default: ThrowModeOutOfRange();
    }
}

bool BoundsComparison::CompareTyped(const OrvanEngine::Bounds& v, const OrvanEngine::Bounds& o)
{
    const OrvanEngine::Vector3 amin = v.get_min(), amax = v.get_max(), bmin = o.get_min(), bmax = o.get_max();
    // Touching faces count as intersecting.
    const bool overlap = amin.x <= bmax.x && bmin.x <= amax.x && amin.y <= bmax.y && bmin.y <= amax.y && amin.z <= bmax.z && bmin.z <= amax.z;
    switch (mode)
    {
    case 0: return overlap;
    case 1: return !overlap;
    default: ThrowModeOutOfRange();
    }
}

bool ValueEquals(const Boxed& value, const Boxed& other)
{
    if (value.IsNullReference())
        ThrowNullReference();
    if (other.IsNullReference())
        return false;
    if (value->IsEngineWrapper() && other->IsEngineWrapper())
        return OrvanEngine::Object::CompareObjects(static_cast<OrvanEngine::Object*>(value.Get()), static_cast<OrvanEngine::Object*>(other.Get()));
    return OrvanEngine::ScriptKeysEqual(value.Get(), other.Get());
}

bool ObjectComparison::Compare(const Boxed& value, const Boxed& other)
{
    if (mode != 0 && mode != 1)
        ThrowModeOutOfRange();
    const bool equal = ValueEquals(value, other);
    return mode == 0 ? equal : !equal;
}

bool RendererVisibleComparison::CompareTyped(const Ref<OrvanEngine::Renderer>& renderer, const Ref<OrvanEngine::Camera>& camera)
{
    if (mode != 0 && mode != 1)
        ThrowModeOutOfRange();
    const OrvanEngine::Camera& cam = Deref(camera);
    const OrvanEngine::Matrix4x4 m = cam.get_projectionMatrix() * cam.get_worldToCameraMatrix();
    const bool visible = OrvanEngine::GeometryUtility::TestPlanesAABB(OrvanEngine::GeometryUtility::CalculateFrustumPlanes(m), Deref(renderer).get_bounds());
    return mode == 0 ? visible : !visible;
}

int32_t TextComparison::CompareTexts(const Ref<OrvanEngine::String>& a, const Ref<OrvanEngine::String>& b, int32_t comparisonMode)
{
    if (comparisonMode < 0 || comparisonMode > 5)
        ThrowArgument("The string comparison type passed in is currently not supported.\nParameter name: comparisonType");
    if (a.IsNullReference() || b.IsNullReference())
        return a.IsNullReference() == b.IsNullReference() ? 0 : (a.IsNullReference() ? -1 : 1);
    // The game's cultures are the invariant one; the modes differ in case only.
    const bool fold = comparisonMode % 2 == 1;
    const std::u16string& x = a->Units();
    const std::u16string& y = b->Units();
    const size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i)
    {
        const char16_t cx = fold ? ToLowerInvariant(x[i]) : x[i];
        const char16_t cy = fold ? ToLowerInvariant(y[i]) : y[i];
        if (cx != cy)
            return cx < cy ? -1 : 1;
    }
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

bool TextComparison::CompareTyped(const Ref<OrvanEngine::String>& value, const Ref<OrvanEngine::String>& other)
{
    Ref<OrvanEngine::String> v = value, o = other;
    if (ignoreCase)
    {
        v = OrvanEngine::String::New(ToLowerInvariant(Deref(v).ToUTF8()));
        o = OrvanEngine::String::New(ToLowerInvariant(Deref(o).ToUTF8()));
    }
    const int32_t c = CompareTexts(v, o, comparisonMode);
    switch (mode)
    {
    case 0: return c == 0;
    case 1: return c != 0;
    case 2: return c < 0;
    case 3: return c > 0;
    default: ThrowModeOutOfRange();
    }
}

bool TransformPositionComparison::CompareTyped(const Ref<OrvanEngine::Transform>& value, const Ref<OrvanEngine::Transform>& other)
{
    const bool equal = Deref(value).get_position() == Deref(other).get_position();
    switch (mode)
    {
    case 0: return equal;
    case 1: return !equal;
    default: ThrowModeOutOfRange();
    }
}

namespace
{
bool MagnitudeTest(int32_t mode, float a, float b, double tolerance)
{
    const bool equal = ApproximateComparer<float>::ApproximatelyEqual(a, b, tolerance);
    switch (mode)
    {
    case 0: return equal;
    case 1: return !equal;
    default: ThrowModeOutOfRange();
    }
}
} // namespace

bool Vector2MagnitudeComparison::CompareTyped(const OrvanEngine::Vector2& v, const OrvanEngine::Vector2& o)
{
    return MagnitudeTest(mode, v.get_magnitude(), o.get_magnitude(), static_cast<double>(tolerance));
}
bool Vector3MagnitudeComparison::CompareTyped(const OrvanEngine::Vector3& v, const OrvanEngine::Vector3& o)
{
    return MagnitudeTest(mode, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z), tolerance);
}
bool Vector4MagnitudeComparison::CompareTyped(const OrvanEngine::Vector4& v, const OrvanEngine::Vector4& o)
{
    return MagnitudeTest(mode, v.get_magnitude(), o.get_magnitude(), tolerance);
}

bool ValueUnchangedCheck::Evaluate(const Boxed& value)
{
    if (firstValue.IsNullReference())
    {
        if (value.IsNullReference())
            ThrowNullReference();
        firstValue = value;
    }
    return ValueEquals(firstValue, value);
}

void RegisterComparisonClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using namespace OrvanEngine;
    img.ValueType<ComparisonOperand>("Game", "ComparisonOperand");
    img.Class<MemberCheck>("Game", "MemberCheck", kScriptClassAbstract).Base<ScriptableObject>().Field("target", &MemberCheck::target).Field("path", &MemberCheck::path);
    img.Class<MemberComparison>("Game", "MemberComparison", kScriptClassAbstract)
        .Base<MemberCheck>()
        .Field("operandMode", &MemberComparison::operandMode)
        .Field("otherTarget", &MemberComparison::otherTarget)
        .Field("otherPath", &MemberComparison::otherPath)
        .Field("constantObject", &MemberComparison::constantObject);
    img.Class<BoolComparison>("Game", "BoolComparison").Base<MemberComparison>().Field("constant", &BoolComparison::constant);
    img.Class<IntComparison>("Game", "IntComparison").Base<MemberComparison>().Field("constant", &IntComparison::constant).Field("mode", &IntComparison::mode);
    img.Class<FloatComparison>("Game", "FloatComparison")
        .Base<MemberComparison>()
        .Field("constant", &FloatComparison::constant)
        .Field("mode", &FloatComparison::mode)
        .Field("tolerance", &FloatComparison::tolerance);
    img.Class<BoundsComparison>("Game", "BoundsComparison").Base<MemberComparison>().Field("constant", &BoundsComparison::constant).Field("mode", &BoundsComparison::mode);
    img.Class<ObjectComparison>("Game", "ObjectComparison").Base<MemberComparison>().Field("mode", &ObjectComparison::mode);
    img.Class<RendererVisibleComparison>("Game", "RendererVisibleComparison").Base<MemberComparison>().Field("mode", &RendererVisibleComparison::mode);
    img.Class<TextComparison>("Game", "TextComparison")
        .Base<MemberComparison>()
        .Field("constant", &TextComparison::constant)
        .Field("mode", &TextComparison::mode)
        .Field("comparisonMode", &TextComparison::comparisonMode)
        .Field("ignoreCase", &TextComparison::ignoreCase);
    img.Class<TransformPositionComparison>("Game", "TransformPositionComparison").Base<MemberComparison>().Field("mode", &TransformPositionComparison::mode);
    img.Class<Vector2MagnitudeComparison>("Game", "Vector2MagnitudeComparison")
        .Base<MemberComparison>()
        .Field("constant", &Vector2MagnitudeComparison::constant)
        .Field("mode", &Vector2MagnitudeComparison::mode)
        .Field("tolerance", &Vector2MagnitudeComparison::tolerance);
    img.Class<Vector3MagnitudeComparison>("Game", "Vector3MagnitudeComparison")
        .Base<MemberComparison>()
        .Field("constant", &Vector3MagnitudeComparison::constant)
        .Field("mode", &Vector3MagnitudeComparison::mode)
        .Field("tolerance", &Vector3MagnitudeComparison::tolerance);
    img.Class<Vector4MagnitudeComparison>("Game", "Vector4MagnitudeComparison")
        .Base<MemberComparison>()
        .Field("constant", &Vector4MagnitudeComparison::constant)
        .Field("mode", &Vector4MagnitudeComparison::mode)
        .Field("tolerance", &Vector4MagnitudeComparison::tolerance);
    img.Class<ValueUnchangedCheck>("Game", "ValueUnchangedCheck").Base<MemberCheck>();
}
} // namespace Game

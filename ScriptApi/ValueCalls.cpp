// The value-type operations the engine carries out: each one an internal call, operands by
// address and the result through an out-local.
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Hash128.h"
#include "ScriptApi/LayerMask.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
// The parameters are copies, so the addresses handed to the engine point at this call's own a and
// b, not at the caller's vectors.
Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t)
{
    // A function-local static is built on the first call and reused afterwards. The text spells
    // out the engine entry with its parameter types, and the template signature has to agree with
    // it in order and kind: a "&" type there is a pointer here, System.Single a float.
    static InternalCall<void(const Vector3*, const Vector3*, float, Vector3*)> ic{
        "OrvanEngine.Vector3::INTERNAL_CALL_Slerp(OrvanEngine.Vector3&,OrvanEngine.Vector3&,System.Single,OrvanEngine.Vector3&)"};
    // Zeroed first, so the result never starts out as indeterminate memory.
    Vector3 result{};
    ic(&a, &b, t, &result);
    return result;
}

// Both arguments are in-out: the references pass straight through as pointers, so the engine's
// changes land in the caller's own vectors and there is no separate result.
void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent)
{
    static InternalCall<void(Vector3*, Vector3*)> ic{
        "OrvanEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize2(OrvanEngine.Vector3&,OrvanEngine.Vector3&)"};
    ic(&normal, &tangent);
}

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis)
{
    // The scalar angle travels by value while the axis and the result travel by address, as the
    // missing "&" after System.Single shows.
    static InternalCall<void(float, const Vector3*, Quaternion*)> ic{
        "OrvanEngine.Quaternion::INTERNAL_CALL_AngleAxis(System.Single,OrvanEngine.Vector3&,OrvanEngine.Quaternion&)"};
    Quaternion result{};
    ic(angle, &axis, &result);
    return result;
}

Quaternion Quaternion::FromToRotation(Vector3 fromDirection, Vector3 toDirection)
{
    static InternalCall<void(const Vector3*, const Vector3*, Quaternion*)> ic{
        "OrvanEngine.Quaternion::INTERNAL_CALL_FromToRotation(OrvanEngine.Vector3&,OrvanEngine.Vector3&,OrvanEngine.Quaternion&)"};
    Quaternion result{};
    ic(&fromDirection, &toDirection, &result);
    return result;
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards)
{
    // Both directions have the same pointer type, so swapping forward and upwards would still
    // compile; the order here must follow the parameters.
    static InternalCall<void(const Vector3*, const Vector3*, Quaternion*)> ic{
        "OrvanEngine.Quaternion::INTERNAL_CALL_LookRotation(OrvanEngine.Vector3&,OrvanEngine.Vector3&,OrvanEngine.Quaternion&)"};
    Quaternion result{};
    ic(&forward, &upwards, &result);
    return result;
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t)
{
    static InternalCall<void(const Quaternion*, const Quaternion*, float, Quaternion*)> ic{
        "OrvanEngine.Quaternion::INTERNAL_CALL_Slerp(OrvanEngine.Quaternion&,OrvanEngine.Quaternion&,System.Single,OrvanEngine.Quaternion&)"};
    Quaternion result{};
    ic(&a, &b, t, &result);
    return result;
}

// Has the same signature as Slerp above and differs in the entry it names, so a wrong name in the
// text would compile and quietly blend the other way.
Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t)
{
    static InternalCall<void(const Quaternion*, const Quaternion*, float, Quaternion*)> ic{
        "OrvanEngine.Quaternion::INTERNAL_CALL_Lerp(OrvanEngine.Quaternion&,OrvanEngine.Quaternion&,System.Single,OrvanEngine.Quaternion&)"};
    Quaternion result{};
    ic(&a, &b, t, &result);
    return result;
}

Quaternion Quaternion::Inverse(Quaternion rotation)
{
    static InternalCall<void(const Quaternion*, Quaternion*)> ic{
        "OrvanEngine.Quaternion::INTERNAL_CALL_Inverse(OrvanEngine.Quaternion&,OrvanEngine.Quaternion&)"};
    Quaternion result{};
    ic(&rotation, &result);
    return result;
}

Vector3 Quaternion::Internal_ToEulerRad(Quaternion rotation)
{
    // The entry name keeps the "Internal_" part after the "INTERNAL_CALL_" prefix; both belong to
    // the text.
    static InternalCall<void(const Quaternion*, Vector3*)> ic{
        "OrvanEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad(OrvanEngine.Quaternion&,OrvanEngine.Vector3&)"};
    Vector3 result{};
    ic(&rotation, &result);
    return result;
}

Quaternion Quaternion::Internal_FromEulerRad(Vector3 euler)
{
    static InternalCall<void(const Vector3*, Quaternion*)> ic{
        "OrvanEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad(OrvanEngine.Vector3&,OrvanEngine.Quaternion&)"};
    Quaternion result{};
    ic(&euler, &result);
    return result;
}

Matrix4x4 Matrix4x4::TRS(Vector3 pos, Quaternion q, Vector3 s)
{
    // Three operands of two types come before the out pointer. pos and s are both Vector3, so the
    // compiler would not notice if they were exchanged.
    static InternalCall<void(const Vector3*, const Quaternion*, const Vector3*, Matrix4x4*)> ic{
        "OrvanEngine.Matrix4x4::INTERNAL_CALL_TRS(OrvanEngine.Vector3&,OrvanEngine.Quaternion&,OrvanEngine.Vector3&,OrvanEngine.Matrix4x4&)"};
    Matrix4x4 result{};
    ic(&pos, &q, &s, &result);
    return result;
}

Matrix4x4 Matrix4x4::Inverse(const Matrix4x4& m)
{
    static InternalCall<void(const Matrix4x4*, Matrix4x4*)> ic{
        "OrvanEngine.Matrix4x4::INTERNAL_CALL_Inverse(OrvanEngine.Matrix4x4&,OrvanEngine.Matrix4x4&)"};
    // A separate local receives the inverse, so m, which is the caller's own matrix here and not a
    // copy, is not the output.
    Matrix4x4 result{};
    ic(&m, &result);
    return result;
}

bool Bounds::Internal_Contains(const Bounds& bounds, Vector3 point)
{
    static InternalCall<bool(const Bounds*, const Vector3*)> ic{
        "OrvanEngine.Bounds::INTERNAL_CALL_Internal_Contains(OrvanEngine.Bounds&,OrvanEngine.Vector3&)"};
    // The answer fits a plain return value, so no out-local is needed; bounds is passed as the
    // caller's object, point as a copy.
    return ic(&bounds, &point);
}

float Mathf::GammaToLinearSpace(float value)
{
    static InternalCall<float(float)> ic{"OrvanEngine.Mathf::GammaToLinearSpace(System.Single)"};
    return ic(value);
}

float Mathf::LinearToGammaSpace(float value)
{
    static InternalCall<float(float)> ic{"OrvanEngine.Mathf::LinearToGammaSpace(System.Single)"};
    return ic(value);
}

float Mathf::PerlinNoise(float x, float y)
{
    static InternalCall<float(float, float)> ic{"OrvanEngine.Mathf::PerlinNoise(System.Single,System.Single)"};
    return ic(x, y);
}

// Converts the three colour channels with one engine call each and copies alpha through unchanged,
// since alpha is coverage and not a gamma-encoded intensity.
Color Color::get_linear() const
{
    const float lr = Mathf::GammaToLinearSpace(r);
    const float lg = Mathf::GammaToLinearSpace(g);
    const float lb = Mathf::GammaToLinearSpace(b);
    return Color(lr, lg, lb, a);
}

// The counterpart of get_linear, with the opposite conversion per channel; alpha is again left as
// it is, so a round trip cannot alter it.
Color Color::get_gamma() const
{
    const float gr = Mathf::LinearToGammaSpace(r);
    const float gg = Mathf::LinearToGammaSpace(g);
    const float gb = Mathf::LinearToGammaSpace(b);
    return Color(gr, gg, gb, a);
}

int32_t LayerMask::NameToLayer(std::string_view layerName)
{
    static InternalCall<int32_t(const String*)> ic{"OrvanEngine.LayerMask::NameToLayer(System.String)"};
    // The engine takes a script string, so the text is turned into one first. The named Ref holds
    // it for the whole call, while ic sees just the raw pointer.
    Ref<String> name = String::New(layerName);
    return ic(name.Get());
}

std::string Hash128::Internal_Hash128ToString(uint32_t u0, uint32_t u1, uint32_t u2, uint32_t u3)
{
    static InternalCall<Ref<String>(uint32_t, uint32_t, uint32_t, uint32_t)> ic{
        "OrvanEngine.Hash128::Internal_Hash128ToString(System.UInt32,System.UInt32,System.UInt32,System.UInt32)"};
    // The returned Ref is a temporary that lives to the end of this statement, long enough for
    // ToUTF8 to build the std::string that is returned.
    return ToUTF8(ic(u0, u1, u2, u3));
}

void Random::InitState(int32_t seed)
{
    static InternalCall<void(int32_t)> ic{"OrvanEngine.Random::InitState(System.Int32)"};
    ic(seed);
}

// Takes a snapshot of the generator that set_state can put back later, for example to draw some
// numbers and then resume the earlier sequence.
Random::State Random::get_state()
{
    static InternalCall<void(State*)> ic{"OrvanEngine.Random::INTERNAL_get_state(OrvanEngine.Random/State&)"};
    State s{};
    ic(&s);
    return s;
}

void Random::set_state(const State& state)
{
    static InternalCall<void(const State*)> ic{"OrvanEngine.Random::INTERNAL_set_state(OrvanEngine.Random/State&)"};
    // The engine is given the address of a local copy, so the caller's const state is not exposed
    // to it.
    State copy = state;
    ic(&copy);
}

float Random::Range(float min, float max)
{
    static InternalCall<float(float, float)> ic{"OrvanEngine.Random::Range(System.Single,System.Single)"};
    return ic(min, max);
}

int32_t Random::RangeInt(int32_t min, int32_t max)
{
    // The entry is called RandomRangeInt, unlike the method; renaming the method must leave this
    // text alone.
    static InternalCall<int32_t(int32_t, int32_t)> ic{"OrvanEngine.Random::RandomRangeInt(System.Int32,System.Int32)"};
    return ic(min, max);
}

float Random::get_value()
{
    static InternalCall<float()> ic{"OrvanEngine.Random::get_value()"};
    return ic();
}

Vector3 Random::get_insideUnitSphere()
{
    static InternalCall<void(Vector3*)> ic{"OrvanEngine.Random::INTERNAL_get_insideUnitSphere(OrvanEngine.Vector3&)"};
    Vector3 v{};
    ic(&v);
    return v;
}

Vector3 Random::get_onUnitSphere()
{
    static InternalCall<void(Vector3*)> ic{"OrvanEngine.Random::INTERNAL_get_onUnitSphere(OrvanEngine.Vector3&)"};
    Vector3 v{};
    ic(&v);
    return v;
}

Vector2 Random::get_insideUnitCircle()
{
    // This entry does not follow the INTERNAL_get_ pattern of the two sphere getters, yet it
    // returns through an out pointer in the same way.
    static InternalCall<void(Vector2*)> ic{"OrvanEngine.Random::GetRandomUnitCircle(OrvanEngine.Vector2&)"};
    Vector2 v{};
    ic(&v);
    return v;
}
}

namespace OrvanEngine
{
// Forwards to the six-argument overload with Infinity and the current frame's delta time as the
// last two arguments. currentVelocity is passed on by reference, so the caller must keep the same
// variable from one call to the next for the motion to continue smoothly.
float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime)
{
    // Time's delta is read through a call object of its own, on every use, because the value
    // changes from frame to frame.
    static InternalCall<float()> deltaTime{"OrvanEngine.Time::get_deltaTime()"};
    return SmoothDamp(current, target, currentVelocity, smoothTime, Infinity, deltaTime());
}
}

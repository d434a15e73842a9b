// The engine side of the script value types' internal calls: operands by address, results
// through an out-address, interpolation parameters clamped, the work done by the engine's
// maths library.
#include <cmath>
#include <cstring>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/PerlinNoise.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/SRGB.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Vector3.h"

namespace
{
using OrvanEngine::Bounds;
using OrvanEngine::Matrix4x4;
using OrvanEngine::Quaternion;
using OrvanEngine::Vector3;

// The script and engine types share their layouts.
static_assert(sizeof(Vector3) == sizeof(Vector3f) && sizeof(Quaternion) == sizeof(Quaternionf) && sizeof(Bounds) == sizeof(AABB));
inline Vector3f V(const Vector3& v) { return Vector3f(v.x, v.y, v.z); }
inline Vector3 V(const Vector3f& v) { return Vector3(v.x, v.y, v.z); }
inline Quaternionf Q(const Quaternion& q) { return Quaternionf(q.x, q.y, q.z, q.w); }
inline Quaternion Q(const Quaternionf& q) { return Quaternion(q.x, q.y, q.z, q.w); }
inline float Clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

void Vector3_Slerp(const Vector3* a, const Vector3* b, float t, Vector3* result) { *result = V(SlerpVector(V(*a), V(*b), Clamp01(t))); }

void Vector3_OrthoNormalize2(Vector3* normal, Vector3* tangent)
{
    Vector3f n = V(*normal), t = V(*tangent);
    OrthoNormalize(n, t);
    *normal = V(n);
    *tangent = V(t);
}

void Quaternion_AngleAxis(float angle, const Vector3* axis, Quaternion* result)
{
    const Vector3f a = V(*axis);
    const float length = Magnitude(a);
    if (length > 1e-6f)
    {
        const float half = angle / 360.0f * 2.0f * 3.14159265358979f * 0.5f;
        const float s = std::sin(half), c = std::cos(half);
        *result = Quaternion(a.x * s / length, a.y * s / length, a.z * s / length, c);
        return;
    }
    *result = Quaternion::get_identity();
}

void Quaternion_FromToRotation(const Vector3* from, const Vector3* to, Quaternion* result)
{
    *result = Q(FromToQuaternion(V(*from), V(*to)));
}

void Quaternion_LookRotation(const Vector3* forward, const Vector3* up, Quaternion* result)
{
    Quaternionf q;
    if (LookRotation(V(*forward), V(*up), q))
    {
        *result = Q(q);
        return;
    }
    const float length = Magnitude(V(*forward));
    if (length > 1e-5f)
    {
        *result = Q(FromToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), V(*forward) / length));
        return;
    }
    LogString("Look rotation viewing vector is zero");
    *result = Quaternion::get_identity();
}

void Quaternion_Slerp(const Quaternion* a, const Quaternion* b, float t, Quaternion* result)
{
    *result = Q(Slerp(Q(*a), Q(*b), Clamp01(t)));
}

void Quaternion_Lerp(const Quaternion* a, const Quaternion* inB, float t, Quaternion* result)
{
    Quaternionf b = Q(*inB);
    const Quaternionf qa = Q(*a);
    if (Dot(qa, b) < 0.0f)
        b = -b;
    t = Clamp01(t);
    const Quaternionf r = qa + (b - qa) * t;
    const float length = Magnitude(r);
    // Opposite inputs at the midpoint cancel out: the identity rather than 0/0.
    *result = length > 0.0f ? Q(r / length) : Quaternion::get_identity();
}

// The conjugate: the length is not divided out.
void Quaternion_Inverse(const Quaternion* q, Quaternion* result) { *result = Quaternion(-q->x, -q->y, -q->z, q->w); }

void Quaternion_ToEulerRad(const Quaternion* q, Vector3* result)
{
    Quaternionf n = Q(*q);
    const float length = Magnitude(n);
    n = length < 1e-5f ? Quaternionf::identity() : n / length;
    *result = V(QuaternionToEuler(n, kOrderZXY));
}

void Quaternion_FromEulerRad(const Vector3* euler, Quaternion* result) { *result = Q(EulerToQuaternion(V(*euler), kOrderZXY)); }

// A zero pivot gives the zero matrix.
void Matrix4x4_Inverse(const Matrix4x4* m, Matrix4x4* result)
{
    Matrix4x4f in, out;
    std::memcpy(in.m_Data, m, sizeof(Matrix4x4));
    in.InvertFull(out);
    std::memcpy(result, out.m_Data, sizeof(Matrix4x4));
}

void Matrix4x4_TRS(const Vector3* position, const Quaternion* rotation, const Vector3* scale, Matrix4x4* result)
{
    Matrix4x4f m;
    m.SetTRS(V(*position), Q(*rotation), V(*scale));
    std::memcpy(result, m.m_Data, sizeof(Matrix4x4));
}

bool Bounds_Contains(const Bounds* bounds, const Vector3* point)
{
    return AABB(V(bounds->center), V(bounds->extents)).IsInside(V(*point));
}

float Mathf_GammaToLinearSpace(float v)
{
    return SRGBToLinear(v);
}

float Mathf_LinearToGammaSpace(float v)
{
    return LinearToSRGB(v);
}

float Mathf_PerlinNoise(float x, float y) { return (GradientNoise2D(x, y) + 0.69f) / 1.483f; }

int32_t LayerMask_NameToLayer(const OrvanEngine::String* name)
{
    if (!name)
        return -1;
    TagManager* tags = GetTagManager();
    return tags ? tags->LayerNameToIndex(core::string(name->ToUTF8())) : -1;
}

OrvanEngine::Ref<OrvanEngine::String> Hash128_ToString(uint32_t u0, uint32_t u1, uint32_t u2, uint32_t u3)
{
    return OrvanEngine::String::New(Hash128ToString(u0, u1, u2, u3).c_str());
}
}

void RegisterBoundsBindings()
{
    OrvanEngine::RegisterInternalCall("OrvanEngine.Bounds::INTERNAL_CALL_Internal_Contains", &Bounds_Contains);
}

void RegisterHash128Bindings()
{
    OrvanEngine::RegisterInternalCall("OrvanEngine.Hash128::Internal_Hash128ToString", &Hash128_ToString);
}

void RegisterLayerMaskBindings()
{
    OrvanEngine::RegisterInternalCall("OrvanEngine.LayerMask::NameToLayer", &LayerMask_NameToLayer);
}

void RegisterMathfBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.Mathf::GammaToLinearSpace", &Mathf_GammaToLinearSpace);
    RegisterInternalCall("OrvanEngine.Mathf::LinearToGammaSpace", &Mathf_LinearToGammaSpace);
    RegisterInternalCall("OrvanEngine.Mathf::PerlinNoise", &Mathf_PerlinNoise);
}

void RegisterMatrix4x4Bindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.Matrix4x4::INTERNAL_CALL_Inverse", &Matrix4x4_Inverse);
    RegisterInternalCall("OrvanEngine.Matrix4x4::INTERNAL_CALL_TRS", &Matrix4x4_TRS);
}

void RegisterQuaternionBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.Quaternion::INTERNAL_CALL_AngleAxis", &Quaternion_AngleAxis);
    RegisterInternalCall("OrvanEngine.Quaternion::INTERNAL_CALL_FromToRotation", &Quaternion_FromToRotation);
    RegisterInternalCall("OrvanEngine.Quaternion::INTERNAL_CALL_LookRotation", &Quaternion_LookRotation);
    RegisterInternalCall("OrvanEngine.Quaternion::INTERNAL_CALL_Slerp", &Quaternion_Slerp);
    RegisterInternalCall("OrvanEngine.Quaternion::INTERNAL_CALL_Lerp", &Quaternion_Lerp);
    RegisterInternalCall("OrvanEngine.Quaternion::INTERNAL_CALL_Inverse", &Quaternion_Inverse);
    RegisterInternalCall("OrvanEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad", &Quaternion_ToEulerRad);
    RegisterInternalCall("OrvanEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad", &Quaternion_FromEulerRad);
}

void RegisterVector3Bindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.Vector3::INTERNAL_CALL_Slerp", &Vector3_Slerp);
    RegisterInternalCall("OrvanEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize2", &Vector3_OrthoNormalize2);
}

void RegisterMathBindings()
{
    RegisterBoundsBindings();
    RegisterHash128Bindings();
    RegisterLayerMaskBindings();
    RegisterMathfBindings();
    RegisterMatrix4x4Bindings();
    RegisterQuaternionBindings();
    RegisterVector3Bindings();
}

/*
 * Carries the script calls on a particle system over to the particle module, which is reached
 * through an interface and may be absent. A call first resolves its wrapper to a native system, as
 * a rule through System or ModuleSystem, which also wait for running particle jobs; then it calls
 * the module, or falls back to a default value or to doing nothing. Particle arrays cross as raw
 * memory, since script and engine records share one layout. Emission rates are first converted
 * from the script's curve form into a scalar with two curves.
 */
#include "Runtime/Scripting/Bindings/ParticleSystemBindings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Graphics/Particles/ParticleSystemModule.h"
#include "Runtime/Objects/ClassIDs.h"
#include "ScriptApi/ParticleSystem.h"

namespace
{
using OrvanEngine::Array;
using OrvanEngine::ScriptObject;
using ScriptParticle = OrvanEngine::ParticleSystem::Particle;
using ScriptCurve = OrvanEngine::ParticleSystem::MinMaxCurve;
using ScriptParticleArray = Array<ScriptParticle>;

// The memcpy and reinterpret_cast calls below depend on this. Only the size is compared, so a
// change in the order or type of fields in one struct has to be repeated in the other by hand.
static_assert(sizeof(ScriptParticle) == sizeof(ParticleRecord), "script and engine particles share their layout");

const char kModuleMessage[] = "Do not create your own module instances, get them from a ParticleSystem instance";

::Object& CheckedSystem(::Object* native)
{
    // Works on a pointer that is not null: System gets it from GetNativeOrRaise, and ModuleSystem
    // tests it beforehand.
    if (!native->IsDerivedFrom(ClassID(ParticleSystem))) [[unlikely]]
        OrvanEngine::RaiseInvalidCastException("The object is not a %s.", "ParticleSystem");
    return *native;
}

// The system of the wrapper (a dead one raises), with the particle jobs finished.
::Object& System(const ScriptObject* self)
{
    ::Object& system = CheckedSystem(OrvanEngine::GetNativeOrRaise(self));
    // Jobs may still be working on the particles, so they are finished before the caller reads or
    // changes anything. Bindings that call System need no sync of their own.
    if (IParticleSystemModule* module = GetParticleSystemModule())
        module->SyncJobs();
    return system;
}

// Null when the particle module is not there, so each use is tested. The bindings resolve the
// system before that test, so a dead wrapper raises even without a module.
IParticleSystemModule* Module() { return GetParticleSystemModule(); }

// Clamped to 0..1, times 255, rounded; NaN gives 0.
uint8_t ToByte(float v)
{
    // Written as a negated comparison because any comparison with NaN is false; v <= 0 would let
    // NaN through to the conversion.
    if (!(v > 0.0f))
        return 0;
    // Adding 0.5 before the cut rounds to the nearest value: 0.5 gives 127.5 + 0.5 = 128, and 2.0
    // is limited to 1 and gives 255.
    return static_cast<uint8_t>(std::min(v, 1.0f) * 255.0f + 0.5f);
}

void set_startDelay(const ScriptObject* self, float v)
{
    ::Object& s = System(self);
    if (Module())
        Module()->SetStartDelay(s, v);
}
bool get_isPlaying(const ScriptObject* self)
{
    ::Object& s = System(self);
    return Module() && Module()->IsPlaying(s);
}
bool get_loop(const ScriptObject* self)
{
    ::Object& s = System(self);
    return Module() && Module()->GetLoop(s);
}
void set_loop(const ScriptObject* self, bool v)
{
    ::Object& s = System(self);
    if (Module())
        Module()->SetLoop(s, v);
}
void set_playOnAwake(const ScriptObject* self, bool v)
{
    ::Object& s = System(self);
    if (Module())
        Module()->SetPlayOnAwake(s, v);
}
float get_time(const ScriptObject* self)
{
    ::Object& s = System(self);
    return Module() ? Module()->GetTime(s) : 0.0f;
}
float get_duration(const ScriptObject* self)
{
    ::Object& s = System(self);
    return Module() ? Module()->GetDuration(s) : 0.0f;
}
float get_startSize(const ScriptObject* self)
{
    ::Object& s = System(self);
    return Module() ? Module()->GetStartSize(s) : 0.0f;
}
void set_startSize(const ScriptObject* self, float v)
{
    ::Object& s = System(self);
    if (Module())
        Module()->SetStartSize(s, v);
}
void INTERNAL_get_startColor(const ScriptObject* self, OrvanEngine::Color* out)
{
    ::Object& s = System(self);
    // Without a module the colour reads as fully transparent black. The engine keeps 8 bits per
    // channel, so a colour set from script comes back rounded: 0.5 is stored as 128 and reads as
    // about 0.502.
    const ColorRGBA32 c = Module() ? Module()->GetStartColor(s) : ColorRGBA32(0, 0, 0, 0);
    *out = OrvanEngine::Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}
void INTERNAL_set_startColor(const ScriptObject* self, const OrvanEngine::Color* c)
{
    ::Object& s = System(self);
    if (Module())
        Module()->SetStartColor(s, ColorRGBA32(ToByte(c->r), ToByte(c->g), ToByte(c->b), ToByte(c->a)));
}
float get_startRotation(const ScriptObject* self)
{
    ::Object& s = System(self);
    return Module() ? Module()->GetStartRotation(s) : 0.0f;
}
void set_startRotation(const ScriptObject* self, float v)
{
    ::Object& s = System(self);
    if (Module())
        Module()->SetStartRotation(s, v);
}
void set_gravityModifier(const ScriptObject* self, float v)
{
    ::Object& s = System(self);
    if (Module())
        Module()->SetGravityModifier(s, v);
}
int32_t get_maxParticles(const ScriptObject* self)
{
    ::Object& s = System(self);
    return Module() ? Module()->GetMaxParticles(s) : 0;
}
float get_playbackSpeed(const ScriptObject* self)
{
    ::Object& s = System(self);
    // The fallback is 1, not 0 as in the other getters, so that a missing module reads as normal
    // speed and not as a stopped system.
    return Module() ? Module()->GetPlaybackSpeed(s) : 1.0f;
}
void set_playbackSpeed(const ScriptObject* self, float v)
{
    ::Object& s = System(self);
    if (Module())
        Module()->SetPlaybackSpeed(s, v);
}

void SetParticles(const ScriptObject* self, const ScriptParticleArray* particles, int32_t size)
{
    ::Object& s = System(self);
    const int32_t length = particles ? particles->Length() : 0;
    // A negative or too large size means the whole array: with 10 particles, 4 gives 4, while -1
    // and 20 both give 10. A null array counts as length 0.
    const int32_t count = size < 0 || size > length ? length : size;
    if (!Module())
        return;
    // The particles are copied so that the lifetime limit below does not alter the script's own
    // array.
    std::vector<ParticleRecord> records(static_cast<size_t>(count));
    if (count > 0)
        std::memcpy(records.data(), particles->begin(), sizeof(ParticleRecord) * static_cast<size_t>(count));
    // A particle never has more life left than it started with.
    for (ParticleRecord& r : records)
        r.lifetime = std::min(r.lifetime, r.startLifetime);
    // Also called with a count of 0, so an empty or null array reaches the module as an empty set.
    Module()->SetParticles(s, records.data(), count);
}

int32_t GetParticles(const ScriptObject* self, ScriptParticleArray* particles)
{
    ::Object& s = System(self);
    if (!Module() || !particles)
        return 0;
    // Limited by both sides: 30 live particles and an array of 100 give 30, an array of 10 gives
    // 10. Elements past the returned count keep their old contents.
    const int32_t count = std::min(particles->Length(), std::max(0, Module()->GetParticleCount(s)));
    // The module writes straight into the script's array, with no copy in between.
    if (count > 0)
        Module()->GetParticles(s, reinterpret_cast<ParticleRecord*>(particles->begin()), count);
    return count;
}

// The trigger event types the lists are kept for: inside, outside, enter, exit.
void CheckTriggerEventType(int32_t type)
{
    if (type < 0 || type > 3)
        OrvanEngine::RaiseArgumentException("%d is not a trigger event type (0 inside, 1 outside, 2 enter, 3 exit).", static_cast<int>(type));
}

int32_t GetTriggerParticles(const ScriptObject* self, int32_t type, ScriptParticleArray* particles)
{
    ::Object& s = System(self);
    if (!particles)
        OrvanEngine::RaiseArgumentNullException("particles");
    // The null and type checks come before the module test, so wrong arguments raise whether or
    // not there is a module.
    CheckTriggerEventType(type);
    if (!Module() || particles->Length() == 0)
        return 0;
    // The array length is passed as the capacity, and the module's own count is returned.
    return Module()->GetTriggerParticles(s, type, reinterpret_cast<ParticleRecord*>(particles->begin()), particles->Length());
}

void SetTriggerParticles(const ScriptObject* self, int32_t type, const ScriptParticleArray* particles, int32_t offset, int32_t count)
{
    ::Object& s = System(self);
    if (!particles)
        OrvanEngine::RaiseArgumentNullException("particles");
    CheckTriggerEventType(type);
    const int32_t length = particles->Length();
    // A negative count means everything from the offset on: with length 10 and offset 4 it becomes
    // 6. A bad offset is not repaired, as the check below still sees it.
    if (count < 0)
        count = length - std::max(offset, 0);
    // Compares count with length - offset instead of adding offset and count, because the sum
    // could overflow for a huge count. The offset is tested first, so the difference is never
    // negative. An offset equal to the length is allowed and leaves a count of 0.
    if (offset < 0 || count < 0 || offset > length || count > length - offset)
        OrvanEngine::RaiseArgumentException("offset %d and count %d do not lie within the %d particles given.", static_cast<int>(offset),
                                            static_cast<int>(count), static_cast<int>(length));
    if (!Module() || count == 0)
        return;
    std::vector<ParticleRecord> records(static_cast<size_t>(count));
    std::memcpy(records.data(), particles->begin() + offset, sizeof(ParticleRecord) * static_cast<size_t>(count));
    for (ParticleRecord& r : records)
        r.lifetime = std::min(r.lifetime, r.startLifetime);
    // The records hold only the chosen part, so the first one is the script's particle at offset;
    // the offset is passed along separately to say where that part began.
    Module()->SetTriggerParticles(s, type, records.data(), count, offset);
}

void Internal_Simulate(const ScriptObject* system, float t, bool restart, bool fixedTimeStep)
{
    ::Object& s = System(system);
    if (Module())
        Module()->Simulate(s, t, restart, fixedTimeStep);
}
bool Internal_Play(const ScriptObject* system)
{
    ::Object& s = System(system);
    if (Module())
        Module()->Play(s);
    // The result is false in every case, so it does not tell whether playback started. Stop and
    // Clear below do the same.
    return false;
}
bool Internal_Stop(const ScriptObject* system)
{
    ::Object& s = System(system);
    if (Module())
        Module()->Stop(s);
    return false;
}
bool Internal_Clear(const ScriptObject* system)
{
    ::Object& s = System(system);
    if (Module())
        Module()->Clear(s);
    return false;
}
bool Internal_IsAlive(const ScriptObject* system)
{
    ::Object& s = System(system);
    return Module() && Module()->IsAlive(s);
}

// ---- The emission module: a missing system is the caller's own module value.

::Object& ModuleSystem(const ScriptObject* system)
{
    ::Object* native = system ? system->GetCachedNative() : nullptr;
    // A null wrapper and one whose native object is gone end in the same message, since in both
    // cases the module value has no system behind it.
    if (!native)
        OrvanEngine::RaiseNullException(kModuleMessage);
    ::Object& s = CheckedSystem(native);
    if (Module())
        Module()->SyncJobs();
    return s;
}

bool Emission_GetEnabled(const ScriptObject* system)
{
    ::Object* native = system ? system->GetCachedNative() : nullptr;
    // Unlike the setter, this raises nothing: a missing system, an object of another class or an
    // absent module all read as disabled. The order matters, since native is dereferenced right
    // after the null test.
    return native && native->IsDerivedFrom(ClassID(ParticleSystem)) && Module() && Module()->GetEmissionEnabled(*native);
}

void Emission_SetEnabled(const ScriptObject* system, bool value)
{
    ::Object& s = ModuleSystem(system);
    if (Module())
        Module()->SetEmissionEnabled(s, value);
}

// Replaces all the keys by one at time 0. The cache is invalidated last, so that no value computed
// from the old keys is used again.
void SetSingleKey(AnimationCurve& curve, float value)
{
    curve.m_Curve.clear();
    curve.m_Curve.push_back(AnimationCurve::Keyframe(0.0f, value));
    curve.RemoveInvalidKeys();
    curve.InvalidateCache();
}

// The script curve's keys and wrap modes, or a single key of 1 without one.
void CopyOrUnit(AnimationCurve& out, const OrvanEngine::Ref<OrvanEngine::AnimationCurve>& script)
{
    // There are two ways to have no curve: the script reference is null, or its object has no
    // native curve behind it. Both give the single key of 1.
    const AnimationCurve* native = script.IsNullReference() ? nullptr : static_cast<const AnimationCurve*>(script->m_Ptr);
    if (!native)
    {
        SetSingleKey(out, 1.0f);
        return;
    }
    // A copy, so the engine's rate does not follow later changes to the script's curve object.
    out = *native;
    out.InvalidateCache();
}

// The result is a scalar and two curves that it multiplies. Every mode fills both curves, so none
// is left without keys.
ParticleRateCurve ConvertScriptCurve(const ScriptCurve& in)
{
    ParticleRateCurve out;
    out.state = static_cast<int32_t>(in.m_Mode);
    switch (out.state)
    {
        case 0:
            // A constant of 10 becomes a curve of 1 with a scalar of 10.
            SetSingleKey(out.maxCurve, 1.0f);
            SetSingleKey(out.minCurve, 1.0f);
            out.scalar = in.m_ConstantMax;
            break;
        case 1:
            CopyOrUnit(out.maxCurve, in.m_CurveMax);
            SetSingleKey(out.minCurve, 1.0f);
            out.scalar = in.m_CurveMultiplier;
            break;
        case 2:
            CopyOrUnit(out.maxCurve, in.m_CurveMax);
            CopyOrUnit(out.minCurve, in.m_CurveMin);
            out.scalar = in.m_CurveMultiplier;
            break;
        default:
        {
            // Two constants as a scalar and the two fractions of it; any other mode likewise.
            const float e = std::max(0.001f, std::max(in.m_ConstantMin, in.m_ConstantMax));
            // For the constants 2 and 8 the scalar is 8 and the keys are 0.25 and 1. The lower
            // limit of 0.001 avoids a division by zero: two zeros give keys of 0. Two constants of
            // -5 give keys of -5000, which times 0.001 is -5 again.
            SetSingleKey(out.maxCurve, in.m_ConstantMax / e);
            SetSingleKey(out.minCurve, in.m_ConstantMin / e);
            out.scalar = e;
            break;
        }
    }
    return out;
}

void Emission_SetRate(const ScriptObject* system, const ScriptCurve* curve)
{
    ::Object& s = ModuleSystem(system);
    // The system has been checked by now, so a module value without one raises before the curve is
    // read.
    const ParticleRateCurve rate = ConvertScriptCurve(*curve);
    if (Module())
        Module()->SetEmissionRate(s, rate);
}
} // namespace

// Each name has to match the script method exactly, including the INTERNAL_ prefix of the colour
// calls, which pass their struct by pointer.
void RegisterParticleSystemBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.ParticleSystem::set_startDelay", &set_startDelay);
    RegisterInternalCall("OrvanEngine.ParticleSystem::get_isPlaying", &get_isPlaying);
    RegisterInternalCall("OrvanEngine.ParticleSystem::get_loop", &get_loop);
    RegisterInternalCall("OrvanEngine.ParticleSystem::set_loop", &set_loop);
    RegisterInternalCall("OrvanEngine.ParticleSystem::set_playOnAwake", &set_playOnAwake);
    RegisterInternalCall("OrvanEngine.ParticleSystem::get_time", &get_time);
    RegisterInternalCall("OrvanEngine.ParticleSystem::get_duration", &get_duration);
    RegisterInternalCall("OrvanEngine.ParticleSystem::get_startSize", &get_startSize);
    RegisterInternalCall("OrvanEngine.ParticleSystem::set_startSize", &set_startSize);
    RegisterInternalCall("OrvanEngine.ParticleSystem::INTERNAL_get_startColor", &INTERNAL_get_startColor);
    RegisterInternalCall("OrvanEngine.ParticleSystem::INTERNAL_set_startColor", &INTERNAL_set_startColor);
    RegisterInternalCall("OrvanEngine.ParticleSystem::get_startRotation", &get_startRotation);
    RegisterInternalCall("OrvanEngine.ParticleSystem::set_startRotation", &set_startRotation);
    RegisterInternalCall("OrvanEngine.ParticleSystem::set_gravityModifier", &set_gravityModifier);
    RegisterInternalCall("OrvanEngine.ParticleSystem::get_maxParticles", &get_maxParticles);
    RegisterInternalCall("OrvanEngine.ParticleSystem::get_playbackSpeed", &get_playbackSpeed);
    RegisterInternalCall("OrvanEngine.ParticleSystem::set_playbackSpeed", &set_playbackSpeed);
    RegisterInternalCall("OrvanEngine.ParticleSystem::SetParticles", &SetParticles);
    RegisterInternalCall("OrvanEngine.ParticleSystem::GetParticles", &GetParticles);
    RegisterInternalCall("OrvanEngine.ParticleSystem::GetTriggerParticles", &GetTriggerParticles);
    RegisterInternalCall("OrvanEngine.ParticleSystem::SetTriggerParticles", &SetTriggerParticles);
    RegisterInternalCall("OrvanEngine.ParticleSystem::Internal_Simulate", &Internal_Simulate);
    RegisterInternalCall("OrvanEngine.ParticleSystem::Internal_Play", &Internal_Play);
    RegisterInternalCall("OrvanEngine.ParticleSystem::Internal_Stop", &Internal_Stop);
    RegisterInternalCall("OrvanEngine.ParticleSystem::Internal_Clear", &Internal_Clear);
    RegisterInternalCall("OrvanEngine.ParticleSystem::Internal_IsAlive", &Internal_IsAlive);
    // The class nested in ParticleSystem is joined to it by a slash in the name.
    RegisterInternalCall("OrvanEngine.ParticleSystem/EmissionModule::SetEnabled", &Emission_SetEnabled);
    RegisterInternalCall("OrvanEngine.ParticleSystem/EmissionModule::GetEnabled", &Emission_GetEnabled);
    RegisterInternalCall("OrvanEngine.ParticleSystem/EmissionModule::SetRate", &Emission_SetRate);
}

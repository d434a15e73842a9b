/*
 * Builds a mixer asset's groups, effects and snapshots into live kit objects and keeps their
 * parameters up to date. EnsureInitialized creates the runtime on first use: Validate checks the
 * data, MixerCreateRuntime builds the graph under a muted group, and UpdateMuteSolo leads through
 * UpdateRouting to RouteOutput, which connects it to an output. Afterwards Update, snapshot
 * transitions and exposed values go through MixerUpdateRuntime, which passes on only values that
 * changed. A runtime belongs to the kit system it was built on and is rebuilt when that changes,
 * unless the mixer was released or found broken.
 */
#include "Runtime/Audio/mixer/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <string>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// Printed by MixerCheck as the place of an error.
const char kMixerRuntimePath[] = "Runtime/Audio/mixer/audiomixerruntime";
constexpr float kMixerSilentDB = -80.0f;
// Marks an exposed parameter without an override, and a value not yet sent to any unit. Real
// values cannot collide with it, since Validate and SetFloat both refuse anything that is not
// finite.
constexpr float kMixerUnset = -std::numeric_limits<float>::infinity();

// Computes one entry of the reflected CRC-32 table by eight shift steps, applying the polynomial
// whenever the bit shifted out is 1. Entry 1, for instance, is 0x77073096.
uint32_t MixerCrcTableEntry(uint32_t n)
{
    uint32_t c = n;
    for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    return c;
}
} // namespace

// Standard CRC-32 of the name's bytes, with all bits set at the start and inverted at the end. A
// null name is treated like an empty one.
uint32_t MixerNameHash(const char* name)
{
    // Built on the first call and kept; C++ guarantees that a function's static object is
    // constructed once even if threads race for it.
    static const struct Table
    {
        uint32_t v[256];
        Table()
        {
            for (uint32_t i = 0; i < 256; ++i)
                v[i] = MixerCrcTableEntry(i);
        }
    } table;
    uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name ? name : ""); *p; ++p)
        crc = table.v[(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Gives the value at fraction t of the way from a to b. From -20 to 0 at t = 0.25, linear gives
// -15, smooth step -16.875, squared -18.75 and square root -10.
float MixerTransitionValue(uint32_t type, float a, float b, float t)
{
    // A parameter equal on both sides keeps its exact value, so rounding cannot make it look
    // changed during a transition.
    if (a == b)
        return b;
    const float d = b - a;
    switch (type)
    {
    case kMixerTransitionLinear:
        return a + t * d;
    case kMixerTransitionSmoothStep:
    {
        const float u = std::clamp(t, 0.0f, 1.0f);
        return a + (3 * u * u - 2 * u * u * u) * d;
    }
    case kMixerTransitionSquared:
        return a + t * t * d;
    case kMixerTransitionSquareRoot:
        return a + std::sqrt(t) * d;
    case kMixerTransitionJumpAtStart:
        // At t = 0 the old value still holds; any real progress switches to the new one.
        return t > 1e-9f ? b : a;
    case kMixerTransitionJumpAtEnd:
        // Holds the old value until t reaches 1, which is why the caller's clamp to exactly 1
        // matters.
        return t < 1 ? a : b;
    default:
        return 0;
    }
}

// The running graph: one kit group per mixer group under a muted group until
// routed, the effect units in the groups' chains, a fader per group, the
// side-chain buffers, and where every parameter comes from, goes to and is.
struct AudioMixerRuntime
{
    audiokit::System* system = nullptr;
    // New groups hang below this muted group, and sources of silenced groups are sent to it by
    // GetGroupChannelGroup.
    audiokit::ChannelGroup* muteGroup = nullptr;
    std::vector<audiokit::ChannelGroup*> groups;
    // Runs parallel to groups; an entry stays null where the group has an embedded fader instead,
    // except for the master.
    std::vector<audiokit::DSP*> faderUnits;
    std::vector<FaderRecord> embedded, faders;   // sized once: units keep pointers into them
    std::vector<EffectRecord> effects;
    // All but exposed are indexed by parameter: where a transition began, the value now, the value
    // last sent to the units, and the goal of a weighted blend. exposed has one entry per exposed
    // name and holds an override or kMixerUnset.
    std::vector<float> from, current, applied, target, exposed;
    // changed is per parameter and rewritten by each update; silenced is per group and written by
    // UpdateMuteSolo.
    std::vector<char> changed, silenced;
    std::vector<float> sideChain;
    // t is the finished fraction of the transition, at most 1. A duration of 0 means the goal is
    // reached in the next update.
    float t = 1, duration = 0;
    // Chooses the goal: true means the blended target vector, false the values and curves of the
    // snapshot named below.
    bool blending = false;
    int snapshot = 0;
    int sampleRate = 48000;
};

namespace
{
// Reports a failed kit call and carries on. The site is a fixed label chosen by the caller: 1xx
// for building and routing, 2xx for updates, 3xx for teardown.
void MixerCheck(int result, int site)
{
    if (result != audiokit::kOk)
        PrintConsole("FMOD error in %s line %d: code=%s (%d)\n", kMixerRuntimePath, site, audiokit::ResultString(result), result);
}

// Searches the group and everything below it for a playing channel. Masters of other mixers routed
// into this one are children too, so their sounds keep this mixer awake.
bool MixerAnyChannelPlaying(audiokit::ChannelGroup* group, int depth = 0)
{
    // The depth limit ends the recursion even if the groups were ever linked in a ring.
    if (!group || depth > 64)
        return false;
    int channels = 0;
    group->getNumChannels(&channels);
    for (int i = 0; i < channels; ++i)
    {
        audiokit::Channel* c = nullptr;
        bool playing = false;
        if (group->getChannel(i, &c) == audiokit::kOk && c && c->isPlaying(&playing) == audiokit::kOk && playing)
            return true;
    }
    int children = 0;
    group->getNumGroups(&children);
    for (int i = 0; i < children; ++i)
    {
        audiokit::ChannelGroup* child = nullptr;
        if (group->getGroup(i, &child) == audiokit::kOk && MixerAnyChannelPlaying(child, depth + 1))
            return true;
    }
    return false;
}

// Switches the master group on or off, and with it everything below.
void MixerSetSuspended(AudioMixerRuntime& rt, bool suspend)
{
    audiokit::ChannelGroup* master = rt.groups.empty() ? nullptr : rt.groups[0];
    if (!master)
        return;
    bool active = false;
    master->getActive(&active);
    // Rearms the countdown only if the master was already active. One that is just waking keeps
    // its old count until a later call finds it active, and suspension waits for a count of
    // exactly 0.
    if (active && !suspend)
        rt.faders[0].suspendCountdown = rt.sampleRate;
    master->setActive(!suspend);
}

// Advances the transition, works out every parameter, lays the overrides on top and sends on what
// differs from the last update. Callers that only changed a value pass a delta of 0, which leaves
// a running transition where it is.
void MixerUpdateRuntime(const AudioMixer& mixer, AudioMixerRuntime& rt, float deltaTime, float threshold)
{
    // With a duration of 2 s, a delta of 0.5 s adds 0.25. Handling a duration of 0 apart avoids a
    // division by zero and jumps to the end.
    rt.t = rt.duration <= 0 ? 1.0f : rt.t + deltaTime / rt.duration;
    rt.t = std::min(rt.t, 1.0f);
    const size_t n = rt.current.size();
    // A weighted blend is linear for every parameter; the curves stored in snapshots play no part
    // in it.
    if (rt.blending)
        for (size_t i = 0; i < n; ++i)
            rt.current[i] = rt.from[i] == rt.target[i] ? rt.target[i] : rt.from[i] + rt.t * (rt.target[i] - rt.from[i]);
    else
    {
        const AudioMixerSnapshotRecord& s = mixer.m_Snapshots[size_t(rt.snapshot)];
        // All parameters move linearly first; those listed with a curve of their own are then
        // computed again from the same start value.
        for (size_t i = 0; i < n; ++i)
            rt.current[i] = MixerTransitionValue(kMixerTransitionLinear, rt.from[i], s.m_Values[i], rt.t);
        for (size_t k = 0; k < s.m_TransitionIndices.size() && k < s.m_TransitionTypes.size(); ++k)
        {
            const size_t i = size_t(s.m_TransitionIndices[k]);
            rt.current[i] = MixerTransitionValue(uint32_t(s.m_TransitionTypes[k]), rt.from[i], s.m_Values[i], rt.t);
        }
    }
    // Comes after the transition step so that an override wins over it, and before the comparison
    // so that it is sent like any other value.
    for (size_t e = 0; e < rt.exposed.size(); ++e)
        if (rt.exposed[e] != kMixerUnset)
            rt.current[size_t(mixer.m_Exposed[e].m_Index)] = rt.exposed[e];
    // Compared with what was last sent, not with the last computed value; applied starts as
    // kMixerUnset everywhere, so the first update sends all of them.
    for (size_t i = 0; i < n; ++i)
        rt.changed[i] = rt.current[i] != rt.applied[i];
    for (size_t g = 0; g < mixer.m_Groups.size(); ++g)
    {
        const AudioMixerGroupRecord& group = mixer.m_Groups[g];
        if (rt.changed[size_t(group.m_VolumeIndex)])
        {
            // The faders apply the gain to the signal; the kit's second group volume stays 1 so it acts once.
            const float gain = dBToGain(rt.current[size_t(group.m_VolumeIndex)]);
            // Normally just one of the two records carries the flag, because building an embedded
            // fader takes it away from the group's own fader. That keeps the gain from being
            // applied twice.
            if (rt.faders[g].flags & kFaderApplyGain)
                rt.faders[g].targetGain = gain;
            if (rt.embedded[g].flags & kFaderApplyGain)
                rt.embedded[g].targetGain = gain;
        }
        // A pitch index of -1 means the group has no pitch parameter.
        if (group.m_PitchIndex >= 0 && rt.changed[size_t(group.m_PitchIndex)])
            MixerCheck(rt.groups[g]->setPitch(rt.current[size_t(group.m_PitchIndex)]), 201);
    }
    for (size_t e = 0; e < mixer.m_Effects.size(); ++e)
    {
        const AudioMixerEffectRecord& effect = mixer.m_Effects[e];
        EffectRecord& record = rt.effects[e];
        // An effect whose unit could not be made keeps its place in the list but is skipped here.
        if (!record.unit)
            continue;
        if (effect.m_WetIndex >= 0 && rt.changed[size_t(effect.m_WetIndex)])
        {
            const float B = dBToGain(rt.current[size_t(effect.m_WetIndex)]);
            record.wetGain = B;
            // Types of 0 and up are bypassed when fully dry or when the effect or its group asks
            // for it. A send is bypassed only at zero gain. The other built-in units, such as
            // ducking or a fader, are never bypassed here.
            const bool bypass = (effect.m_Type >= 0 || (B == 0 && effect.m_Type == kMixerEffectSend)) &&
                                (B == 0 || mixer.m_Groups[size_t(effect.m_Group)].m_BypassEffects || effect.m_Bypass);
            bool was = false;
            // The current state is read first so that the kit is called only on a real change.
            record.unit->getBypass(&was);
            if (was != bypass)
                MixerCheck(record.unit->setBypass(bypass), 202);
        }
        // The position k in the list is the unit's own parameter number; the entry stored there is
        // the index into the mixer's values.
        for (size_t k = 0; k < effect.m_ParameterIndices.size(); ++k)
        {
            const size_t i = size_t(effect.m_ParameterIndices[k]);
            if (!rt.changed[i])
                continue;
            const int result = AudioEffectDSPFactory::SetParameter(record.unit, int(k), rt.current[i]);
            // Result 35 is passed over without a message; other failures are reported.
            if (result != 35)
                MixerCheck(result, 203);
        }
    }
    // Must follow all the sending above: if it were copied earlier, the change flags of the next
    // update would miss values.
    rt.applied = rt.current;
    // While anything plays, each update keeps the master awake and its countdown rearmed.
    if (MixerAnyChannelPlaying(rt.groups[0]))
        MixerSetSuspended(rt, false);
    else
    {
        FaderRecord& r = rt.faders[0];
        // Suspends only if level tracking is on, the measured level is below the threshold and the
        // countdown stands at 0, so a tail that still sounds can finish.
        if ((r.flags & kFaderTrackLevel) && r.level < threshold && r.suspendCountdown == 0)
        {
            // Moves the count off 0, so the suspension is not repeated on each silent update.
            r.suspendCountdown = -1;
            MixerSetSuspended(rt, true);
        }
    }
}

// Releases units before the groups that hold them and the mute group last. The records are freed
// only after that, because units keep pointers into them. Use it only while the kit system that
// made them is still open.
void MixerDestroyRuntime(AudioMixerRuntime* rt)
{
    if (!rt)
        return;
    for (EffectRecord& e : rt->effects)
        if (e.unit)
            MixerCheck(e.unit->release(), 301);
    for (size_t g = 0; g < rt->groups.size(); ++g)
    {
        if (rt->faderUnits[g])
            MixerCheck(rt->faderUnits[g]->release(), 302);
        if (rt->groups[g])
            MixerCheck(rt->groups[g]->release(), 303);
    }
    if (rt->muteGroup)
        MixerCheck(rt->muteGroup->release(), 304);
    delete rt;
}

// Maps the mixer's built-in effect types to their unit definitions. For other types it returns
// false and leaves the definition untouched, so the caller can look for a plugin instead.
bool MixerUnitDefinition(int32_t type, const AudioEffectDefinition*& definition)
{
    switch (type)
    {
    case kMixerEffectDuckVolume:
        definition = &MixerEffects::DuckVolume();
        return true;
    case kMixerEffectReceive:
        definition = &MixerEffects::Receive();
        return true;
    case kMixerEffectSend:
        definition = &MixerEffects::Send();
        return true;
    case kMixerEffectEmbeddedFader:
        definition = &MixerEffects::EmbeddedFader();
        return true;
    default:
        return false;
    }
}

// Builds the whole graph with its units bypassed, then enables them and runs one update. It
// indexes groups, snapshots and effects without checking, so it may only be called on a mixer that
// passed Validate.
AudioMixerRuntime* MixerCreateRuntime(const AudioMixer& mixer, audiokit::System& system, int startSnapshot, bool enableSuspend)
{
    auto* rt = new AudioMixerRuntime();
    rt->system = &system;
    const size_t groupCount = mixer.m_Groups.size(), effectCount = mixer.m_Effects.size();
    const size_t params = mixer.GetParameterCount();
    rt->snapshot = std::clamp(startSnapshot, 0, int(mixer.m_Snapshots.size()) - 1);
    // Sized here for good: units get pointers to these records, which a later resize would leave
    // dangling.
    rt->groups.assign(groupCount, nullptr);
    rt->faderUnits.assign(groupCount, nullptr);
    rt->embedded.assign(groupCount, FaderRecord());
    rt->faders.assign(groupCount, FaderRecord());
    rt->effects.assign(effectCount, EffectRecord());
    MixerCheck(system.createChannelGroup("MuteGroup", &rt->muteGroup), 101);
    // Keeps the half-built graph silent until RouteOutput moves the master to a real parent.
    if (rt->muteGroup)
        MixerCheck(rt->muteGroup->setMute(true), 102);
    int rate = 0, outChannels = 0;
    // Without a usable format from the kit, 48000 Hz and 8 output channels are assumed.
    if (system.getSoftwareFormat(&rate, &outChannels) != audiokit::kOk || rate <= 0)
        rate = 48000, outChannels = 8;
    rt->sampleRate = rate;
    unsigned bufferLength = 0;
    if (system.getDSPBufferSize(&bufferLength, nullptr) != audiokit::kOk)
        bufferLength = 0;
    // All groups are made before any is linked, since a group may be listed ahead of its parent.
    for (size_t g = 0; g < groupCount; ++g)
    {
        if (g == 0)
        {
            InitFaderRecord(rt->faders[0], rate);
            rt->faders[0].flags |= kFaderMaster;
        }
        // Every group starts with its own fader applying the volume; an embedded fader found below
        // takes that over.
        rt->faders[g].flags |= kFaderApplyGain;
        rt->faders[g].currentGain = 1;
        rt->embedded[g].currentGain = 1;
        MixerCheck(system.createChannelGroup(mixer.m_Groups[g].m_Name.c_str(), &rt->groups[g]), 103);
    }
    for (size_t g = 0; g < groupCount; ++g)
    {
        audiokit::ChannelGroup* parent = g == 0 ? rt->muteGroup : rt->groups[size_t(mixer.m_Groups[g].m_Parent)];
        if (parent && rt->groups[g])
            MixerCheck(parent->addGroup(rt->groups[g]), 104);
    }
    // One buffer per side-chain target, none at all when the block length is unknown.
    const size_t stride = size_t(bufferLength) * size_t(outChannels > 0 ? outChannels : 2);
    // Allocated in one piece before any pointer into it is taken, and never resized afterwards.
    rt->sideChain.assign(size_t(mixer.GetSideChainTargetCount()) * stride, 0.0f);
    size_t nextBuffer = 0;
    // Buffers are handed out in a pass of their own, so that a send listed before its target still
    // finds the target's buffer.
    for (size_t e = 0; e < effectCount; ++e)
    {
        const int32_t type = mixer.m_Effects[e].m_Type;
        if ((type == kMixerEffectDuckVolume || type == kMixerEffectReceive) && stride)
            rt->effects[e].sideChain = rt->sideChain.data() + stride * nextBuffer++;
    }
    // The plugins are asked for their units once per build, not once per plugin effect.
    if (std::any_of(mixer.m_Effects.begin(), mixer.m_Effects.end(), [](const AudioMixerEffectRecord& e) { return e.m_Type >= kMixerEffectPluginBase; }))
        AudioEffectRegistry::Refresh();
    for (size_t e = 0; e < effectCount; ++e)
    {
        const AudioMixerEffectRecord& effect = mixer.m_Effects[e];
        EffectRecord& record = rt->effects[e];
        audiokit::ChannelGroup* g = rt->groups[size_t(effect.m_Group)];
        const AudioEffectDefinition* definition = nullptr;
        // Built-in units count as 1 and plugins as 0; the number decides between the error
        // messages and is printed in the last one.
        int kitType = effect.m_Type < 0 ? 1 : (effect.m_Type >= kMixerEffectPluginBase ? 0 : effect.m_Type);
        if (MixerUnitDefinition(effect.m_Type, definition))
        {
            void* data = &record;
            float* sideChain = record.sideChain;
            if (effect.m_Type == kMixerEffectSend)
            {
                const int target = effect.m_SendTarget;
                // A send without a target, or whose target has no buffer, gets no unit at all and
                // no error.
                if (target < 0 || !rt->effects[size_t(target)].sideChain)
                    continue;
                // The send and its target share one buffer: what one writes, the other can read.
                record.sideChain = sideChain = rt->effects[size_t(target)].sideChain;
            }
            else if (effect.m_Type == kMixerEffectEmbeddedFader)
            {
                data = &rt->embedded[size_t(effect.m_Group)];
                InitFaderRecord(rt->embedded[size_t(effect.m_Group)], rate);
                rt->embedded[size_t(effect.m_Group)].flags |= kFaderApplyGain;
                // The volume now acts in the embedded fader, wherever that sits in the chain, so
                // the group's own fader must stop applying it.
                rt->faders[size_t(effect.m_Group)].flags &= ~uint32_t(kFaderApplyGain);
            }
            MixerCheck(AudioEffectDSPFactory::CreateDSP(system, *definition, data, sideChain, sideChain ? stride : 0, &record.unit), 105);
            if (record.unit)
            {
                // Stays bypassed until the graph is complete and the parameter arrays below are
                // filled.
                record.unit->setBypass(true);
                MixerCheck(g->addDSP(record.unit), 106);
            }
        }
        else if (kitType == 0 && (definition = AudioEffectRegistry::Find(effect.m_PluginName.c_str())))
        {
            // A plugin's unit: its instance is its own, its parameters come from the snapshots.
            MixerCheck(AudioEffectDSPFactory::CreateDSP(system, *definition, nullptr, nullptr, 0, &record.unit), 105);
            if (record.unit)
            {
                record.unit->setBypass(true);
                MixerCheck(g->addDSP(record.unit), 106);
            }
        }
        else if (kitType != 0)
            // The kit has no built-in units of its own to make.
            ErrorString("Could not initialise internal audio effect");
        else
        {
            ErrorString(FormatString("Audio effect %s could not be found. Check that the project contains the correct native audio plugin "
                                     "libraries and that the importer settings are set up correctly.",
                                     effect.m_PluginName.c_str()).c_str());
            // Leaves early so that a missing plugin is reported once and not a second time as a
            // failed instantiation.
            continue;
        }
        if (!record.unit)
            ErrorString(FormatString("AudioMixer: Instantiation of DSP effect of type %d failed. The target platform does not seem to support it.\n", kitType).c_str());
    }
    // A group whose gain moved to an embedded fader needs no fader unit. The master gets one
    // regardless, because its record carries the level and countdown used for suspending.
    for (size_t g = 0; g < groupCount; ++g)
        if (rt->faders[g].flags & (kFaderApplyGain | kFaderMaster))
        {
            MixerCheck(AudioEffectDSPFactory::CreateDSP(system, MixerEffects::GroupFader(), &rt->faders[g], nullptr, 0, &rt->faderUnits[g]), 107);
            if (rt->faderUnits[g])
            {
                rt->faderUnits[g]->setBypass(true);
                MixerCheck(rt->groups[g]->addDSP(rt->faderUnits[g]), 108);
            }
        }
    for (EffectRecord& record : rt->effects)
        record.wetGain = record.unit ? 1.0f : 0.0f;
    rt->current.assign(params, 0.0f);
    // Makes the first update treat every parameter as changed, whatever its value.
    rt->applied.assign(params, kMixerUnset);
    rt->target.assign(params, 0.0f);
    rt->changed.assign(params, 0);
    rt->exposed.assign(mixer.m_Exposed.size(), kMixerUnset);
    rt->silenced.assign(groupCount, 0);
    rt->from = mixer.m_Snapshots[0].m_Values;
    // Starts in the chosen snapshot with no transition under way.
    rt->from = mixer.m_Snapshots[size_t(rt->snapshot)].m_Values;
    rt->t = 1;
    rt->duration = 0;
    rt->blending = false;
    // Enabled only now; the update below then bypasses again those that start out fully dry or
    // switched off.
    for (EffectRecord& record : rt->effects)
        if (record.unit)
            record.unit->setBypass(false);
    for (audiokit::DSP* unit : rt->faderUnits)
        if (unit)
            unit->setBypass(false);
    // Without this flag MixerUpdateRuntime never suspends the mixer.
    if (enableSuspend)
        rt->faders[0].flags |= kFaderTrackLevel;
    // Sends the initial volumes, pitches and effect parameters before the mixer is routed to an
    // output.
    MixerUpdateRuntime(mixer, *rt, 0, 10000.0f);
    return rt;
}
} // namespace

// Covers a mixer destroyed without CleanupBeforeDestroy; after that call this one returns at once,
// because m_Released is set.
AudioMixer::~AudioMixer()
{
    ReleaseRuntime();
}

// Releases first and leaves the manager's list second, while the base class comes last because the
// steps before still use this object.
void AudioMixer::CleanupBeforeDestroy()
{
    ReleaseRuntime();
    if (AudioManager* manager = GetAudioManagerOrNull())
        manager->RemoveAudioMixer(*this);
    Super::CleanupBeforeDestroy();
}

// Must count the same types that the builder gives buffers to; counting fewer would let its
// pointers run past the allocation.
int AudioMixer::GetSideChainTargetCount() const
{
    int n = 0;
    for (const AudioMixerEffectRecord& e : m_Effects)
        n += e.m_Type == kMixerEffectDuckVolume || e.m_Type == kMixerEffectReceive ? 1 : 0;
    return n;
}

// Returns the first problem found as text, or an empty string if the mixer can run. It changes
// nothing.
std::string AudioMixer::Validate() const
{
    if (m_Groups.empty())
        return "a mixer has at least its master group";
    if (m_Snapshots.empty())
        return "a mixer has at least one snapshot";
    // The first snapshot sets the number of parameters; the others are held to the same length
    // further down.
    const size_t params = m_Snapshots[0].m_Values.size();
    auto inParams = [params](int32_t i) { return i >= 0 && size_t(i) < params; };
    std::set<std::string> names;
    for (size_t i = 0; i < m_Groups.size(); ++i)
    {
        const AudioMixerGroupRecord& g = m_Groups[i];
        const std::string name = g.m_Name.c_str();
        // insert reports false for a name already seen, so duplicates and unnamed groups are
        // refused alike.
        if (name.empty() || !names.insert(name).second)
            return "group " + std::to_string(i) + ": a group needs a name of its own";
        // Group 0 is the master and the only one without a parent. Any other must name an existing
        // group that is not itself.
        if (i == 0 ? g.m_Parent != -1 : (g.m_Parent < 0 || size_t(g.m_Parent) >= m_Groups.size() || g.m_Parent == int32_t(i)))
            return "group " + name + ": its parent is not another group of the mixer";
        // Following parents ends at the master.
        int32_t at = g.m_Parent;
        for (size_t steps = 0; at > 0 && steps <= m_Groups.size(); ++steps)
            at = m_Groups[size_t(at)].m_Parent;
        if (i > 0 && at != 0)
            return "group " + name + ": its parents do not lead to the master";
        // A volume is required, while -1 is accepted for a pitch that does not exist.
        if (!inParams(g.m_VolumeIndex) || (g.m_PitchIndex != -1 && !inParams(g.m_PitchIndex)))
            return "group " + name + ": a parameter index outside the snapshots' values";
    }
    for (size_t i = 0; i < m_Effects.size(); ++i)
    {
        const AudioMixerEffectRecord& e = m_Effects[i];
        const std::string at = "effect " + std::to_string(i);
        if (e.m_Type == 0)
            return at + ": type 0 is no effect";
        if (e.m_Group < 0 || size_t(e.m_Group) >= m_Groups.size())
            return at + ": names no group";
        // Here, too, -1 means none, both for a send's target and for the previous effect.
        if ((e.m_SendTarget != -1 && (e.m_SendTarget < 0 || size_t(e.m_SendTarget) >= m_Effects.size())) ||
            (e.m_PrevEffect != -1 && (e.m_PrevEffect < 0 || size_t(e.m_PrevEffect) >= m_Effects.size())))
            return at + ": names no effect";
        if (e.m_WetIndex != -1 && !inParams(e.m_WetIndex))
            return at + ": a parameter index outside the snapshots' values";
        for (int32_t p : e.m_ParameterIndices)
            if (!inParams(p))
                return at + ": a parameter index outside the snapshots' values";
        if (e.m_Type == kMixerEffectDuckVolume && e.m_ParameterIndices.size() > size_t(kDuckParameterCount))
            return at + ": more parameters than the unit has";
    }
    for (const AudioMixerSnapshotRecord& s : m_Snapshots)
    {
        const std::string at = "snapshot " + std::string(s.m_Name.c_str());
        if (s.m_Values.size() != params)
            return at + ": not one value per mixer parameter";
        // NaN never equals itself, so it would count as changed on each update, and minus infinity
        // would look like kMixerUnset.
        for (float v : s.m_Values)
            if (!std::isfinite(v))
                return at + ": a value that is not finite";
        // The volume indices can be used directly, since the group loop checked them and this
        // snapshot's length was compared above.
        for (const AudioMixerGroupRecord& g : m_Groups)
            if (s.m_Values[size_t(g.m_VolumeIndex)] < kMixerSilentDB || s.m_Values[size_t(g.m_VolumeIndex)] > 20.0f)
                return at + ": a volume outside -80 to 20 dB";
        if (s.m_TransitionTypes.size() != s.m_TransitionIndices.size())
            return at + ": not one transition type per transition index";
        for (int32_t i : s.m_TransitionIndices)
            if (!inParams(i))
                return at + ": a parameter index outside the snapshots' values";
    }
    if (m_StartSnapshot < 0 || m_StartSnapshot >= int32_t(m_Snapshots.size()))
        return "the start snapshot is not one of the snapshots";
    for (const AudioMixerExposedRecord& e : m_Exposed)
        if (!inParams(e.m_Index))
            return "exposed " + std::string(e.m_Name.c_str()) + ": names no parameter";
    return std::string();
}

// Compares names exactly and returns the index, or -1 if there is none.
int AudioMixer::FindGroup(const char* name) const
{
    for (size_t i = 0; i < m_Groups.size(); ++i)
        if (m_Groups[i].m_Name == name)
            return int(i);
    return -1;
}

// Matches by name hash, which is computed for each stored name on every call. If two names had the
// same hash, the first would be returned.
int AudioMixer::FindSnapshot(const char* name) const
{
    const uint32_t hash = MixerNameHash(name);
    for (size_t i = 0; i < m_Snapshots.size(); ++i)
        if (MixerNameHash(m_Snapshots[i].m_Name.c_str()) == hash)
            return int(i);
    return -1;
}

// Works like FindSnapshot, by hash; the index returned also addresses the runtime's list of
// overrides.
int AudioMixer::FindExposed(const char* name) const
{
    const uint32_t hash = MixerNameHash(name);
    for (size_t i = 0; i < m_Exposed.size(); ++i)
        if (MixerNameHash(m_Exposed[i].m_Name.c_str()) == hash)
            return int(i);
    return -1;
}

int AudioMixer::FindEffect(const char* name) const
{
    for (size_t i = 0; i < m_Effects.size(); ++i)
        if (m_Effects[i].m_Name == name)
            return int(i);
    return -1;
}

namespace
{
// With audio switched off a mixer answers neutrally and says nothing: there is no kit to build it on.
bool AudioIsOff()
{
    const AudioManager* manager = GetAudioManagerOrNull();
    return !manager || manager->IsAudioDisabled();
}
} // namespace

// Makes sure a runtime for the current kit system exists, and returns whether one can be used. It
// is cheap once built, so callers ask each time instead of remembering the answer.
bool AudioMixer::EnsureInitialized()
{
    AudioManager* manager = GetAudioManagerOrNull();
    if (!manager || manager->IsAudioDisabled())
        return false;
    audiokit::System* system = manager->GetAudioSystem();
    if (!system)
        return false;
    // A runtime built on another kit system does not count: it is dropped and built again on the
    // new one.
    if (m_Runtime && m_KitSystem == system)
        return true;
    if (m_Runtime)
        DestroyRuntime();
    // Both flags are final here: a broken mixer logs its reason once and is not tried again, and a
    // released one is not brought back.
    if (m_Broken || m_Released)
        return false;
    const std::string broken = Validate();
    if (!broken.empty())
    {
        ErrorStringObject((std::string("Audio mixer ") + GetName() + " cannot run: " + broken).c_str(), GetInstanceID());
        m_Broken = true;
        return false;
    }
    m_Runtime = MixerCreateRuntime(*this, *system, m_StartSnapshot, m_EnableSuspend);
    // Must be set before UpdateMuteSolo: routing calls EnsureInitialized again, which has to find
    // the finished runtime and return instead of building another.
    m_KitSystem = system;
    manager->AddAudioMixer(*this);
    UpdateMuteSolo();
    return true;
}

// Drops the runtime but leaves the mixer able to build a new one, unlike ReleaseRuntime.
void AudioMixer::DestroyRuntime()
{
    if (!m_Runtime)
        return;
    AudioManager* manager = GetAudioManagerOrNull();
    // Units and groups of a kit that has since closed went with it.
    if (manager && manager->GetAudioSystem() == m_KitSystem)
        MixerDestroyRuntime(m_Runtime);
    else
        delete m_Runtime;
    m_Runtime = nullptr;
    m_KitSystem = nullptr;
}

// Ends the mixer for good, along with every registered mixer that plays into it, directly or
// through others.
void AudioMixer::ReleaseRuntime()
{
    if (m_Released)
        return;
    DestroyRuntime();
    // Set before the others are visited, so two mixers that name each other as output cannot
    // recurse forever. The loop walks a copy of the manager's list, which keeps it valid if the
    // list changes meanwhile.
    m_Released = true;
    // A mixer playing into this one has nowhere to play: it stays uninitialised.
    if (AudioManager* manager = GetAudioManagerOrNull())
        for (AudioMixer* other : std::vector<AudioMixer*>(manager->GetAudioMixers()))
            if (other != this)
                if (AudioMixerGroup* output = other->m_OutputGroup)
                    if (output->m_AudioMixer.GetInstanceID() == GetInstanceID())
                        other->ReleaseRuntime();
}

// Gives the kit group that a source on this mixer group should play into, building the mixer if
// necessary. For a silenced group that is the mute group, so sources must be attached again when
// mute or solo changes.
audiokit::ChannelGroup* AudioMixer::GetGroupChannelGroup(int index)
{
    if (!EnsureInitialized())
        return nullptr;
    if (index < 0 || index >= int(m_Runtime->groups.size()))
        return nullptr;
    return m_Runtime->silenced[size_t(index)] ? m_Runtime->muteGroup : m_Runtime->groups[size_t(index)];
}

// Returns the real master even if it is silenced, unlike GetGroupChannelGroup with index 0.
audiokit::ChannelGroup* AudioMixer::GetMasterChannelGroup()
{
    return EnsureInitialized() ? m_Runtime->groups[0] : nullptr;
}

// Reads the live value if the mixer is running, otherwise that of the start snapshot. An index
// outside both yields 0.
float AudioMixer::GetParameter(int index) const
{
    if (m_Runtime && index >= 0 && size_t(index) < m_Runtime->current.size())
        return m_Runtime->current[size_t(index)];
    if (index >= 0 && !m_Snapshots.empty() && size_t(m_StartSnapshot) < m_Snapshots.size() &&
        size_t(index) < m_Snapshots[size_t(m_StartSnapshot)].m_Values.size())
        return m_Snapshots[size_t(m_StartSnapshot)].m_Values[size_t(index)];
    return 0.0f;
}

// An unknown group reads as silent, -80 dB.
float AudioMixer::GetGroupVolumeDB(int index) const
{
    if (index < 0 || index >= int(m_Groups.size()))
        return kMixerSilentDB;
    return GetParameter(m_Groups[size_t(index)].m_VolumeIndex);
}

// Starts moving from the present values towards one snapshot. It fails if audio is off, the name
// is unknown or the mixer cannot be built; the last two are logged.
bool AudioMixer::TransitionToSnapshot(const char* name, float seconds)
{
    if (AudioIsOff())
        return false;
    const int index = name ? FindSnapshot(name) : -1;
    if (index < 0)
    {
        ErrorStringObject(FormatString("Snapshot name does not exist: %s", name ? name : "").c_str(), GetInstanceID());
        return false;
    }
    if (!EnsureInitialized())
    {
        ErrorStringObject("Mixer is not initialized", GetInstanceID());
        return false;
    }
    AudioMixerRuntime& rt = *m_Runtime;
    // Asking again for the snapshot already being approached keeps the progress and changes only
    // the duration: at half way, a new duration of 4 s leaves 2 s to go. After a blend it always
    // starts anew, since the snapshot index was not touched by it.
    if (index != rt.snapshot || rt.blending)
    {
        // Starts from what is heard now, so interrupting a running transition causes no jump.
        rt.from = rt.current;
        rt.t = 0;
        rt.blending = false;
        rt.snapshot = index;
    }
    // Negative, infinite and NaN times all count as an immediate change.
    rt.duration = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f;
    // A transition of no length is there before the next block mixes.
    if (rt.duration == 0)
        MixerUpdateRuntime(*this, rt, 0, GetSuspendThresholdPower());
    return true;
}

// Moves towards a weighted average of several snapshots. Lists of different length are refused
// without a message.
bool AudioMixer::TransitionToSnapshots(const std::vector<std::string>& names, const std::vector<float>& weights, float seconds)
{
    if (names.size() != weights.size() || AudioIsOff())
        return false;
    std::vector<int> indices;
    // All names are looked up before anything is changed, so an unknown one leaves the current
    // transition running.
    for (const std::string& name : names)
    {
        const int index = FindSnapshot(name.c_str());
        if (index < 0)
        {
            ErrorStringObject(("Snapshot name does not exist: " + name).c_str(), GetInstanceID());
            return false;
        }
        indices.push_back(index);
    }
    if (!EnsureInitialized())
    {
        ErrorStringObject("Mixer is not initialized", GetInstanceID());
        return false;
    }
    AudioMixerRuntime& rt = *m_Runtime;
    float total = 0;
    for (float w : weights)
        if (w > 0 && std::isfinite(w))
            total += w;
    // Weights need not add up to 1: with 1 and 3 the scale is 0.25, so values of -20 and 0 blend
    // to -5. Negative and non-finite weights count as 0.
    const float scale = total > 0 && std::isfinite(total) ? 1.0f / total : 0.0f;
    // Has to be cleared first, because the loop below adds to what is there.
    std::fill(rt.target.begin(), rt.target.end(), 0.0f);
    for (size_t i = 0; i < indices.size(); ++i)
    {
        const float w = weights[i] > 0 && std::isfinite(weights[i]) ? weights[i] : 0.0f;
        const std::vector<float>& values = m_Snapshots[size_t(indices[i])].m_Values;
        for (size_t j = 0; j < rt.target.size() && j < values.size(); ++j)
            rt.target[j] += scale * w * values[j];
    }
    // Taken after the target is computed but before any update, so the blend starts at the values
    // now in use.
    rt.from = rt.current;
    rt.t = 0;
    rt.blending = true;
    rt.duration = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f;
    if (rt.duration == 0)
        MixerUpdateRuntime(*this, rt, 0, GetSuspendThresholdPower());
    return true;
}

// Overrides an exposed parameter until ClearFloat or ResetExposedParameters removes it; snapshot
// transitions go on underneath without being heard on it.
bool AudioMixer::SetFloat(const char* exposedName, float value)
{
    if (AudioIsOff())
        return false;
    if (!EnsureInitialized())
    {
        ErrorStringObject("Mixer is not initialized", GetInstanceID());
        return false;
    }
    const int e = exposedName ? FindExposed(exposedName) : -1;
    if (e < 0)
    {
        WarningStringObject(FormatString("Exposed name does not exist: %s", exposedName ? exposedName : "").c_str(), GetInstanceID());
        return false;
    }
    // A value that is not finite from a script or a save never reaches the units.
    if (!std::isfinite(value))
        return false;
    // Stored as given, with no limit to the volume range that Validate demands of snapshots.
    m_Runtime->exposed[size_t(e)] = value;
    // A delta of 0 makes the new value take effect now without moving a running transition
    // forward.
    MixerUpdateRuntime(*this, *m_Runtime, 0, GetSuspendThresholdPower());
    return true;
}

// Also works before the mixer is built, when it reports the start snapshot's value. The output is
// left untouched if the name is unknown.
bool AudioMixer::GetFloat(const char* exposedName, float& value) const
{
    const int e = exposedName ? FindExposed(exposedName) : -1;
    if (e < 0)
        return false;
    value = GetParameter(m_Exposed[size_t(e)].m_Index);
    return true;
}

// Hands the parameter back to the snapshot. If that holds -10 and the override was -30, the
// finished transition makes it -10 again at once.
bool AudioMixer::ClearFloat(const char* exposedName)
{
    if (!EnsureInitialized())
        return false;
    const int e = exposedName ? FindExposed(exposedName) : -1;
    if (e < 0)
    {
        WarningStringObject(FormatString("Exposed name does not exist: %s", exposedName ? exposedName : "").c_str(), GetInstanceID());
        return false;
    }
    m_Runtime->exposed[size_t(e)] = kMixerUnset;
    MixerUpdateRuntime(*this, *m_Runtime, 0, GetSuspendThresholdPower());
    return true;
}

// Only clears the overrides; the values themselves change with the next update.
void AudioMixer::ResetExposedParameters()
{
    if (m_Runtime)
        std::fill(m_Runtime->exposed.begin(), m_Runtime->exposed.end(), kMixerUnset);
}

// Converts the threshold from decibels to power, the scale on which MixerUpdateRuntime compares
// the master's level.
float AudioMixer::GetSuspendThresholdPower() const
{
    // A level has to be below the threshold to suspend, and none that is zero or more is below 0.
    if (!m_EnableSuspend)
        return 0.0f;
    // dBToGain of a tenth of the threshold stands for its power, without the -80 dB cut-off.
    const float y = std::max(3.3229959f * (m_SuspendThreshold * 0.1f), -127.0f);
    // Splits the power of two into a whole exponent and a fraction from 0 to 1, for which a
    // quadratic stands in. For -20 dB, y is about -6.646, so i = -7 and f = 0.354, giving 1.2813 /
    // 128, or about 0.01.
    const float i = std::floor(y), f = y - i;
    return (1.0f + 0.6822701f * f + 0.31772992f * f * f) * std::ldexp(1.0f, int(i));
}

// Advances a mixer that is already running and never starts one by itself.
void AudioMixer::Update(float seconds)
{
    if (!m_Runtime)
        return;
    // May replace the runtime if the kit system changed, or leave none, so m_Runtime must not be
    // used before this check.
    if (!EnsureInitialized())
        return;
    // Negative or non-finite time steps count as 0, so t can neither run backwards nor become NaN.
    MixerUpdateRuntime(*this, *m_Runtime, seconds > 0 && std::isfinite(seconds) ? seconds : 0.0f, GetSuspendThresholdPower());
}

// Works out which groups are silent and reattaches the sources. Only sources are diverted; the
// groups stay where they are, so a soloed child is still heard through a master that counts as
// silenced.
void AudioMixer::UpdateMuteSolo()
{
    if (!m_Runtime)
        return;
    // A single solo anywhere switches the rule for the whole mixer: mute flags are then ignored.
    bool anySolo = false;
    for (const AudioMixerGroupRecord& g : m_Groups)
        anySolo = anySolo || g.m_Solo;
    for (size_t i = 0; i < m_Groups.size(); ++i)
    {
        bool flagged = false;
        int32_t at = int32_t(i);
        // Goes from the group itself up to the master, so a flag on a parent covers all groups
        // below it. The step count bounds the walk.
        for (size_t steps = 0; at >= 0 && steps <= m_Groups.size(); ++steps)
        {
            const AudioMixerGroupRecord& g = m_Groups[size_t(at)];
            flagged = flagged || (anySolo ? g.m_Solo : g.m_Mute);
            at = g.m_Parent;
        }
        // With B soloed out of A and B under the master, A and the master are silenced while B and
        // its children play. Without any solo, a group is silenced if it or a parent is muted.
        m_Runtime->silenced[i] = anySolo ? !flagged : flagged;
    }
    // Needed for the new flags to be heard, since routing ends with attaching the sources again.
    UpdateRouting();
}

// Null if no output group is set or the group names no mixer; the mixer then plays to the
// manager's own group.
AudioMixer* AudioMixer::GetOutputMixer() const
{
    AudioMixerGroup* group = m_OutputGroup;
    return group ? static_cast<AudioMixer*>(group->m_AudioMixer) : nullptr;
}

// Brings up the mixer this one plays into first, so that its groups exist when this master is
// attached.
void AudioMixer::UpdateRouting()
{
    if (AudioMixer* other = GetOutputMixer())
        if (other != this && !other->IsInitialized())
            other->RouteOutput();
    RouteOutput();
}

// Attaches the master group to the configured output group, or to the manager's effects group if
// there is none or it cannot be used.
void AudioMixer::RouteOutput()
{
    AudioManager* manager = GetAudioManagerOrNull();
    if (!manager || manager->IsAudioDisabled())
        return;
    if (!EnsureInitialized())
    {
        ErrorStringObject("Mixer is not initialized", GetInstanceID());
        return;
    }
    audiokit::ChannelGroup* parent = manager->GetChannelGroup_FX_UseVolume();
    if (AudioMixerGroup* output = m_OutputGroup)
    {
        AudioMixer* other = output->m_AudioMixer;
        // A mixer naming itself gets no target. If the other mixer's group is silenced, this
        // returns its mute group, which silences this whole mixer as well.
        audiokit::ChannelGroup* into = other && other != this ? other->GetGroupChannelGroup(output->m_GroupIndex) : nullptr;
        // Into a group that already hangs under this mixer would close a loop of mixers.
        for (audiokit::ChannelGroup* up = into; up; up->getParentGroup(&up))
            if (up == m_Runtime->groups[0])
            {
                // Reached when the climb from the target arrives at this mixer's own master: with
                // A playing into B, B may not play into A. The message below is then logged and
                // the default parent is used.
                into = nullptr;
                break;
            }
        if (into)
            parent = into;
        else
            ErrorStringObject(FormatString("Invalid AudioMixerGroup output for mixer: %s, routing directly to device output.", GetName()).c_str(),
                              GetInstanceID());
    }
    // For a newly built mixer this takes the master out from under the mute group, and it becomes
    // audible.
    if (parent)
        MixerCheck(parent->addGroup(m_Runtime->groups[0]), 109);
    // Sources hold on to the kit group they were given, so they are told to fetch it again.
    manager->ReattachSourcesOf(*this);
}

// Wakes this mixer and each one it plays into, because a suspended mixer further along would still
// hold the sound back.
void AudioMixer::WakeFromSuspend()
{
    AudioMixer* mixer = this;
    // The limit of 64 ends the walk if output settings form a ring.
    for (size_t steps = 0; mixer && steps < 64; ++steps)
    {
        AudioManager* manager = GetAudioManagerOrNull();
        if (!manager || manager->IsAudioDisabled())
            return;
        if (!mixer->EnsureInitialized())
        {
            ErrorStringObject("Mixer is not initialized", mixer->GetInstanceID());
            return;
        }
        MixerSetSuspended(*mixer->m_Runtime, false);
        AudioMixer* next = mixer->GetOutputMixer();
        mixer = next != mixer ? next : nullptr;
    }
}

// A mixer without a runtime counts as not suspended.
bool AudioMixer::IsSuspended() const
{
    bool active = true;
    if (m_Runtime && !m_Runtime->groups.empty() && m_Runtime->groups[0])
        m_Runtime->groups[0]->getActive(&active);
    return !active;
}

// Reads or writes the asset's fields, depending on the transfer object. The order and the names
// are the stored format, so changing either affects existing data.
template <class TransferFunction>
void AudioMixer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_OutputGroup, "m_OutputGroup");
    transfer.Transfer(m_SuspendThreshold, "m_SuspendThreshold");
    transfer.Transfer(m_EnableSuspend, "m_EnableSuspend");
    // Pads after the single bool so that the next field starts on an aligned position.
    transfer.Align();
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_Groups, "groups");
    transfer.Transfer(m_Effects, "effects");
    transfer.Transfer(m_Snapshots, "snapshots");
    transfer.Transfer(m_Exposed, "exposed");
    transfer.Transfer(m_StartSnapshot, "m_StartSnapshot");
    // The references to snapshot objects are stored as "m_Snapshots", whereas the member
    // m_Snapshots is stored as "snapshots" above. The two names must not be swapped.
    transfer.Transfer(m_SnapshotObjects, "m_Snapshots");
}
ORVAN_IMPLEMENT_SERIALIZE(AudioMixer)

template <class TransferFunction>
void AudioMixerGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The mixer and the index together identify the group; RouteOutput passes that index to
    // GetGroupChannelGroup.
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_GroupIndex, "m_GroupIndex");
}
ORVAN_IMPLEMENT_SERIALIZE(AudioMixerGroup)

AudioMixerSnapshot* AudioMixer::FindSnapshotObject(const char* name) const
{
    // Compares whole names, not hashes as FindSnapshot does, and searches the referenced objects
    // instead of the value records.
    const std::string wanted = name ? name : "";
    for (const PPtr<AudioMixerSnapshot>& entry : m_SnapshotObjects)
    {
        // An entry that cannot be loaded is skipped.
        AudioMixerSnapshot* snapshot = entry;
        if (snapshot && wanted == snapshot->GetName())
            return snapshot;
    }
    return nullptr;
}

// Bit 4 of the mode marks a copy, which would otherwise share the identifier of the object it was
// made from. Other loads keep the stored one.
void AudioMixerSnapshot::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // A copy gets an identifier of its own.
    if (awakeMode & 4)
        m_SnapshotID = GenerateGUID();
}

template <class TransferFunction>
void AudioMixerSnapshot::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    // The identifier is stored as four separate numbers, each under its own name.
    transfer.Transfer(m_SnapshotID.data[0], "m_SnapshotID.data[0]");
    transfer.Transfer(m_SnapshotID.data[1], "m_SnapshotID.data[1]");
    transfer.Transfer(m_SnapshotID.data[2], "m_SnapshotID.data[2]");
    transfer.Transfer(m_SnapshotID.data[3], "m_SnapshotID.data[3]");
}
ORVAN_IMPLEMENT_SERIALIZE(AudioMixerSnapshot)

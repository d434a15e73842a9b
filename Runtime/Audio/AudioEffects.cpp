/*
 * Wraps an effect definition in a kit unit and keeps the definitions that plugins offer. Make
 * stores an EffectUnit as the unit's user data, and the read, in-place and release callbacks get
 * it back through UnitOf on each call. Plugin effects take the same path: Refresh turns each named
 * plugin unit into a PluginDefinition whose callbacks forward to the plugin, with the instance
 * held in the state's effectData. Those callbacks cast the state's definition to PluginDefinition,
 * so they belong only in entries built by Refresh. Find sees a newly registered plugin's effects
 * only after a Refresh.
 */
#include "Runtime/Audio/AudioEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Platform/AudioKit/AudioKitEffects.h"

namespace
{
// The address of this array is the mark, not its text: UnitOf compares pointers, so another string
// with the same letters does not match.
const char kEffectUnitTag[] = "AudioEffectState";

// The block behind a kit unit's user data. Make allocates it; ReleaseEffect frees it, or Make
// itself when createDSP fails. The tag comes first, so UnitOf reads it at the very start of the
// block.
struct EffectUnit
{
    const char* tag = kEffectUnitTag;
    AudioEffectState state;
};

// Null covers a null unit, a failed lookup, empty user data and a foreign tag alike. Callers take
// it as "not one of ours" and leave the unit alone.
EffectUnit* UnitOf(audiokit::DSP* dsp)
{
    void* data = nullptr;
    if (!dsp || dsp->getUserData(&data) != audiokit::kOk || !data)
        return nullptr;
    auto* unit = static_cast<EffectUnit*>(data);
    return unit->tag == kEffectUnitTag ? unit : nullptr;
}

// Runs `process` on the unit's state the way a block is run: a side-chain buffer shorter than the block
// is not handed on (nothing reads or writes past it), and a target's buffer is cleared after.
template <class Process>
auto RunEffect(AudioEffectState& state, unsigned frames, int channels, Process process)
{
    float* const sideChain = state.sideChainBuffer;
    // 512 frames of 2 channels need 1024 floats: a buffer of 1000 is withheld for this block, one
    // of 1024 or more is passed on.
    if (sideChain && state.sideChainLength < size_t(frames) * size_t(channels))
        state.sideChainBuffer = nullptr;
    const auto result = process(state);
    // Put back even if it was withheld, so a later, shorter block that fits can use it again.
    state.sideChainBuffer = sideChain;
    // The whole buffer is zeroed, beyond the block's part and also when it was withheld, so the
    // next block's sends add onto zeros and not onto old sound.
    if (sideChain && (state.definition->flags & kAudioEffectSideChainTarget))
        std::fill(sideChain, sideChain + state.sideChainLength, 0.0f);
    return result;
}

int ReadEffect(audiokit::DSP* dsp, const float* in, float* out, unsigned frames, int inChannels, int outChannels)
{
    EffectUnit* unit = UnitOf(dsp);
    if (!unit || !unit->state.definition || !unit->state.definition->process)
        return audiokit::kErrInvalidHandle;
    // The side chain has to cover the wider side: 2 channels in and 6 out at 512 frames ask for
    // 3072 floats.
    return RunEffect(unit->state, frames, std::max(inChannels, outChannels), [&](AudioEffectState& state) {
        return state.definition->process(state, in, out, frames, inChannels, outChannels);
    });
}

bool InPlaceEffect(audiokit::DSP* dsp, float* block, unsigned frames, int channels, bool silent)
{
    EffectUnit* unit = UnitOf(dsp);
    if (!unit || !unit->state.definition || !unit->state.definition->processInPlace)
    {
        // As a refused read: the block its output would have been stays zeros.
        std::fill(block, block + size_t(frames) * size_t(channels), 0.0f);
        // Zeros over a block that was already silent change nothing, so true is right then; over
        // any other block they may have changed samples, so the answer is false.
        return silent;
    }
    return RunEffect(unit->state, frames, channels, [&](AudioEffectState& state) {
        return state.definition->processInPlace(state, block, frames, channels, silent);
    });
}

void ReleaseEffect(audiokit::DSP* dsp)
{
    EffectUnit* unit = UnitOf(dsp);
    if (!unit)
        return;
    // The effect's own release runs first, while the state and its effectData still exist.
    if (unit->state.definition && unit->state.definition->release)
        unit->state.definition->release(unit->state);
    delete unit;
    // Without this a later UnitOf on the same kit unit would read the freed block.
    dsp->setUserData(nullptr);
}

// Keeps the definition by address, so it has to outlive the unit. A definition needs `process`
// even when it also has the in-place form.
int Make(audiokit::System& system, const AudioEffectDefinition& definition, AudioEffectState&& state, audiokit::DSP** dsp)
{
    if (!dsp || !definition.process)
        return audiokit::kErrInvalidParam;
    auto* unit = new EffectUnit();
    unit->state = state;
    unit->state.definition = &definition;
    int rate = 0, channels = 0;
    // Has to come before create, which may read the rate as PluginCreate does. If the kit does not
    // answer, the state's default of 48000 stands.
    if (system.getSoftwareFormat(&rate, &channels) == audiokit::kOk && rate > 0)
        unit->state.sampleRate = rate;
    // The result is not looked at: a plugin effect whose instance could not be made still gets its
    // unit, and PluginProcess then passes the sound through.
    if (definition.create)
        definition.create(unit->state);
    audiokit::DSPDescription description;
    description.name = definition.name;
    description.read = &ReadEffect;
    description.inPlace = definition.processInPlace ? &InPlaceEffect : nullptr;
    description.release = &ReleaseEffect;
    description.userData = unit;
    const int result = system.createDSP(description, dsp);
    // No unit came of it, so what create set up is undone here in the same order as ReleaseEffect:
    // the effect's release, then the block.
    if (result != audiokit::kOk)
    {
        if (definition.release)
            definition.release(unit->state);
        delete unit;
    }
    return result;
}
} // namespace

int AudioEffectDSPFactory::CreateDSP(audiokit::System& system, const AudioEffectDefinition& definition, AudioHostState* host, audiokit::DSP** dsp)
{
    AudioEffectState state;
    state.host = host;
    return Make(system, definition, std::move(state), dsp);
}

int AudioEffectDSPFactory::CreateDSP(audiokit::System& system, const AudioEffectDefinition& definition, void* effectData, float* sideChain,
                                     size_t sideChainLength, audiokit::DSP** dsp)
{
    AudioEffectState state;
    // The caller's pointer is only carried along; a definition's create runs later and may replace
    // it, as PluginCreate does.
    state.effectData = effectData;
    // Pointer and length are kept together or dropped together, so RunEffect can test the pointer
    // alone.
    state.sideChainBuffer = sideChainLength ? sideChain : nullptr;
    state.sideChainLength = sideChain ? sideChainLength : 0;
    return Make(system, definition, std::move(state), dsp);
}

// The pointer leads into the unit's own block and dies with it in ReleaseEffect.
AudioEffectState* AudioEffectDSPFactory::GetState(audiokit::DSP* dsp)
{
    EffectUnit* unit = UnitOf(dsp);
    return unit ? &unit->state : nullptr;
}

int AudioEffectDSPFactory::SetParameter(audiokit::DSP* dsp, int index, float value)
{
    EffectUnit* unit = UnitOf(dsp);
    if (!unit)
        return audiokit::kErrInvalidHandle;
    // Tested before the index, so NaN with a bad index also gives 35.
    if (!std::isfinite(value))
        return 35;
    // The count is an exclusive bound: with 3 parameters, 0 to 2 pass. The value is not held to
    // the parameter's min and max here.
    if (!unit->state.definition->setFloatParameter || index < 0 || index >= unit->state.definition->parameterCount)
        return audiokit::kErrInvalidParam;
    return unit->state.definition->setFloatParameter(unit->state, index, value);
}

namespace
{
// A plugin's unit as a definition: the callbacks forward to the unit with the instance
// it made as the state's effect data.
struct PluginDefinition : AudioEffectDefinition
{
    // Held by pointer, as are the parameter names and units copied from it, so the plugin's tables
    // have to last as long as the entry.
    const audiokit::PluginEffect* unit = nullptr;
    // Storage behind the base's `parameters` pointer; adding to it after Refresh has set that
    // pointer could leave it dangling.
    std::vector<AudioEffectParameterDefinition> parameterList;
    bool seen = false;
};

const audiokit::PluginEffect* UnitOfState(const AudioEffectState& state)
{
    return state.definition ? static_cast<const PluginDefinition*>(state.definition)->unit : nullptr;
}

int PluginCreate(AudioEffectState& state)
{
    const audiokit::PluginEffect* unit = UnitOfState(state);
    state.effectData = unit && unit->create ? unit->create(state.sampleRate) : nullptr;
    return state.effectData ? audiokit::kOk : audiokit::kErrUnsupported;
}

// Clearing effectData makes a second release harmless, and an instance that was never made is
// skipped.
int PluginRelease(AudioEffectState& state)
{
    const audiokit::PluginEffect* unit = UnitOfState(state);
    if (unit && unit->release && state.effectData)
        unit->release(state.effectData);
    state.effectData = nullptr;
    return audiokit::kOk;
}

int PluginSetFloat(AudioEffectState& state, int index, float value)
{
    const audiokit::PluginEffect* unit = UnitOfState(state);
    if (!unit || !state.effectData)
        return audiokit::kErrInvalidHandle;
    // A unit without a setter accepts every value and ignores it.
    if (!unit->setParameter)
        return audiokit::kOk;
    return unit->setParameter(state.effectData, index, value) == audiokit::kOk ? int(audiokit::kOk) : int(audiokit::kErrUnsupported);
}

int PluginProcess(AudioEffectState& state, const float* in, float* out, unsigned length, int inChannels, int outChannels)
{
    const audiokit::PluginEffect* unit = UnitOfState(state);
    // A unit its plugin could not make passes its input on.
    if (!unit || !unit->process || !state.effectData)
    {
        // Frame by frame: the two sides may differ in channels (extra outputs are silent). When the
        // output is the wider, from the end, so a block processed in place reads nothing already written.
        const size_t ic = size_t(std::max(inChannels, 0)), oc = size_t(std::max(outChannels, 0));
        // Mono to stereo in place over 2 frames: frame 1 reads in[1] and fills out[3] and out[2],
        // then frame 0 fills out[1] and out[0]. Going forwards, out[1] would be overwritten before
        // frame 1 read it.
        if (oc > ic)
        {
            for (size_t f = length; f-- > 0;)
                for (size_t k = oc; k-- > 0;)
                    out[f * oc + k] = k < ic ? in[f * ic + k] : 0.0f;
        }
        else if (in != out || oc != ic)
        {
            // With a narrower output the writes stay at or behind the reads, so going forwards is
            // right. Equal widths in the same buffer need no copy and skip this branch.
            for (size_t f = 0; f < length; ++f)
                for (size_t k = 0; k < oc; ++k)
                    out[f * oc + k] = in[f * ic + k];
        }
        return audiokit::kOk;
    }
    return unit->process(state.effectData, in, out, length, inChannels, outChannels) == audiokit::kOk ? int(audiokit::kOk)
                                                                                                      : int(audiokit::kErrUnsupported);
}

bool PluginProcessInPlace(AudioEffectState& state, float* block, unsigned length, int channels, bool silent)
{
    const audiokit::PluginEffect* unit = UnitOfState(state);
    // A unit its plugin could not make passes its input on.
    if (!unit || !unit->processInPlace || !state.effectData)
        return true;
    return unit->processInPlace(state.effectData, block, length, channels, silent);
}

struct EffectRegistry
{
    std::vector<AudioEffectPluginGetter> plugins;
    // Held through pointers so a definition's address stays put while the list grows or is
    // reordered; running units keep that address.
    std::vector<std::unique_ptr<PluginDefinition>> entries;
    // Entries no plugin offers any more: kept, a unit may still run them.
    std::vector<std::unique_ptr<PluginDefinition>> retired;
};

EffectRegistry& Registry()
{
    // Never deleted, so units released during static destruction still find their definitions.
    static EffectRegistry* s_Registry = new EffectRegistry();
    return *s_Registry;
}
} // namespace

void RegisterAudioEffectPlugin(AudioEffectPluginGetter getter)
{
    EffectRegistry& r = Registry();
    if (getter && std::find(r.plugins.begin(), r.plugins.end(), getter) == r.plugins.end())
        r.plugins.push_back(getter);
}

// The plugin's entries stay findable until the next Refresh retires them.
void UnregisterAudioEffectPlugin(AudioEffectPluginGetter getter)
{
    EffectRegistry& r = Registry();
    r.plugins.erase(std::remove(r.plugins.begin(), r.plugins.end(), getter), r.plugins.end());
}

// Marks and sweeps: all entries start unseen, the ones still offered are marked, the rest retire.
// The first plugin to offer a name supplies the unit, and a known name keeps its first unit even
// when another plugin offers it now.
size_t AudioEffectRegistry::Refresh()
{
    EffectRegistry& r = Registry();
    for (auto& entry : r.entries)
        entry->seen = false;
    for (AudioEffectPluginGetter getter : r.plugins)
    {
        const audiokit::PluginEffect* const* units = nullptr;
        const int count = getter(&units);
        for (int i = 0; units && i < count; ++i)
        {
            const audiokit::PluginEffect* unit = units[i];
            if (!unit || !unit->name || !*unit->name)
                continue;
            auto known = std::find_if(r.entries.begin(), r.entries.end(), [&](const auto& e) { return e->name == unit->name; });
            if (known != r.entries.end())
            {
                (*known)->seen = true;
                continue;
            }
            auto entry = std::make_unique<PluginDefinition>();
            entry->unit = unit;
            entry->name = unit->name;
            entry->process = &PluginProcess;
            // Left null when the unit lacks it, so Make gives the kit no in-place callback and the
            // block goes through PluginProcess.
            entry->processInPlace = unit->processInPlace ? &PluginProcessInPlace : nullptr;
            entry->create = &PluginCreate;
            entry->release = &PluginRelease;
            entry->setFloatParameter = &PluginSetFloat;
            for (int k = 0; k < unit->parameterCount && unit->parameters; ++k)
            {
                const audiokit::PluginParameter& p = unit->parameters[k];
                AudioEffectParameterDefinition d;
                d.name = p.name;
                d.unit = p.unit;
                d.min = p.min;
                d.max = p.max;
                d.defaultValue = p.defaultValue;
                entry->parameterList.push_back(d);
            }
            entry->parameterCount = int(entry->parameterList.size());
            // Taken after the last push_back, since growing the list moves its storage.
            entry->parameters = entry->parameterList.empty() ? nullptr : entry->parameterList.data();
            entry->seen = true;
            r.entries.push_back(std::move(entry));
        }
    }
    for (size_t i = 0; i < r.entries.size();)
        if (!r.entries[i]->seen)
        {
            // Retired entries are not searched again: a name that comes back later gets a fresh
            // entry.
            r.retired.push_back(std::move(r.entries[i]));
            // The last entry fills the gap and `i` stays, so the moved one is tested too: with A
            // unseen, [A, B, C] becomes [C, B] and C is next.
            r.entries[i] = std::move(r.entries.back());
            r.entries.pop_back();
        }
        else
            ++i;
    return r.entries.size();
}

// The definition stays valid after it leaves the registry, because retired entries are kept.
const AudioEffectDefinition* AudioEffectRegistry::Find(const char* name)
{
    if (!name)
        return nullptr;
    for (const auto& entry : Registry().entries)
        if (entry->name == name)
            return entry.get();
    return nullptr;
}

/*
 * Runs a script behaviour's audio-filter method inside the kit's mix. A map ties behaviours to
 * filters, and a filter owns a kit unit whose user data points back at it. When the kit mixes, the
 * unit calls Read, which copies the input into a script array, lets the script change it in place
 * and copies the result out. Hooks called by the scripting layer switch the unit's bypass with the
 * behaviour and destroy the filter on cleanup. The map and the shared array have no lock, so
 * everything here must stay on one thread.
 */
#include "Runtime/Audio/AudioCustomFilter.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviour.h"

namespace
{
const char* const kCustomFilterPath = "Runtime/Audio/AudioCustomFilter.cpp";

// Main thread only: the kit mixes inside the frame's audio step.
std::unordered_map<MonoBehaviour*, AudioCustomFilter*>& CustomFilters()
{
    static std::unordered_map<MonoBehaviour*, AudioCustomFilter*> filters;
    return filters;
}

// The one sample array the filter calls share; a call of another length gets its own.
OrvanEngine::Ref<OrvanEngine::Array<float>>& SharedFilterSamples()
{
    static OrvanEngine::Ref<OrvanEngine::Array<float>> samples;
    return samples;
}

void OnFilterBehaviourEnabled(MonoBehaviour& behaviour, bool enabled)
{
    auto found = CustomFilters().find(&behaviour);
    if (enabled && found == CustomFilters().end())
    {
        // A behaviour that joins after the listener of its game object (a scene's
        // components start in order) is attached now.
        GameObject* go = behaviour.GetGameObjectPtr();
        for (int i = 0; go && i < go->GetComponentCount(); ++i)
        {
            Orvan::Component& component = go->GetComponentAtIndex(i);
            if (component.IsDerivedFrom(ClassID(AudioListener)) && static_cast<AudioListener&>(component).IsAddedToManager())
                static_cast<AudioListener&>(component).AttachCustomFilters();
        }
        // Attaching may have added this behaviour to the map, which can also invalidate the old
        // iterator, so it is looked up afresh.
        found = CustomFilters().find(&behaviour);
    }
    if (found != CustomFilters().end())
        if (audiokit::DSP* dsp = found->second->GetDSP())
            AUDIO_CHECK(dsp->setBypass(!enabled), kCustomFilterPath);
}

void OnFilterBehaviourCleanup(MonoBehaviour& behaviour)
{
    auto found = CustomFilters().find(&behaviour);
    if (found == CustomFilters().end())
        return;
    AudioCustomFilter* filter = found->second;
    if (filter->IsInCallback())
    {
        // The filter method destroyed its own behaviour: gone once the call returns.
        CustomFilters().erase(found);
        // Read is still running on this filter, so deleting it here would pull it from under the
        // call. Clearing the owner tells Read to delete it as its last step.
        filter->Orphan();
        return;
    }
    DestroyAudioCustomFilter(filter);
}
} // namespace

AudioCustomFilter::AudioCustomFilter(MonoBehaviour* owner) : m_Owner(owner)
{
    CreateDSP();
}

AudioCustomFilter::~AudioCustomFilter()
{
    ReleaseDSP();
}

// Does nothing when a unit exists or the kit is not running, so a filter can live without a unit
// and GetOrCreateDSP can try again later.
void AudioCustomFilter::CreateDSP()
{
    AudioManager* manager = GetAudioManagerOrNull();
    if (m_DSP || !manager || manager->IsAudioDisabled() || !manager->GetAudioSystem())
        return;
    audiokit::DSPDescription description;
    description.read = &AudioCustomFilter::Read;
    description.userData = this;
    AUDIO_CHECK(manager->GetAudioSystem()->createDSP(description, &m_DSP), kCustomFilterPath);
    // A new unit passes sound through until CreateBehaviourAudioFilter or the enabled hook lifts
    // the bypass.
    if (m_DSP)
        AUDIO_CHECK(m_DSP->setBypass(true), kCustomFilterPath);
}

audiokit::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (!m_DSP)
        CreateDSP();
    return m_DSP;
}

// Each pointer is cleared before the call that acts on it, so a call that comes back to this
// filter from Stop or release finds nothing left to let go of.
void AudioCustomFilter::ReleaseDSP()
{
    if (m_PlayingSource)
    {
        AudioSource* source = m_PlayingSource;
        m_PlayingSource = nullptr;
        source->Stop();
    }
    m_Source = nullptr;
    m_Listener = nullptr;
    if (!m_DSP)
        return;
    audiokit::DSP* dsp = m_DSP;
    m_DSP = nullptr;
    AUDIO_CHECK(dsp->release(), kCustomFilterPath);
}

int AudioCustomFilter::Read(audiokit::DSP* dsp, const float* in, float* out, unsigned frames, int inChannels, int)
{
    void* data = nullptr;
    dsp->getUserData(&data);
    auto* filter = static_cast<AudioCustomFilter*>(data);
    // Samples are interleaved: 1024 frames of 2 channels make 2048 floats. A negative channel
    // count is taken as 0.
    const size_t n = size_t(frames) * size_t(std::max(inChannels, 0));
    MonoBehaviour* owner = filter ? filter->m_Owner : nullptr;
    if (!owner || !owner->GetEnabled() || filter->m_InCallback || n > size_t(INT32_MAX))
    {
        // A filter that does not run passes the sound on.
        std::memcpy(out, in, n * sizeof(float));
        return 0;
    }
    filter->m_InCallback = true;
    OrvanEngine::Ref<OrvanEngine::Array<float>>& shared = SharedFilterSamples();
    // This second reference keeps the array alive through the script call, even if the script
    // causes the shared one to be dropped.
    OrvanEngine::Ref<OrvanEngine::Array<float>> samples = shared;
    // The first call sets the shared length. If that was 2048, a call for 1024 samples gets a
    // temporary array and the shared one stays at 2048.
    if (samples.IsNullReference() || size_t(samples->Length()) != n)
    {
        samples = OrvanEngine::New<OrvanEngine::Array<float>>(static_cast<int32_t>(n));
        if (shared.IsNullReference())
            shared = samples;
    }
    if (n)
        std::memcpy(samples->begin(), in, n * sizeof(float));
    if (CallScriptAudioFilter(*owner, samples.Get(), inChannels))
        std::memcpy(out, samples->begin(), n * sizeof(float));
    else
        std::fill(out, out + n, 0.0f);   // a raising filter is silent, never stale
    filter->m_InCallback = false;
    // No owner means OnFilterBehaviourCleanup ran during the script call and already took the
    // filter off the map. Nothing may touch the filter after this delete.
    if (!filter->m_Owner)
        delete filter;
    return 0;
}

audiokit::DSP* GetOrCreateAudioFilterDSP(MonoBehaviour& behaviour)
{
    auto found = CustomFilters().find(&behaviour);
    if (found != CustomFilters().end())
        return found->second->GetOrCreateDSP();
    // These conditions guard only the making of a filter; an existing one is returned above
    // without them.
    const GameObject* go = behaviour.GetGameObjectPtr();
    if (!HasScriptAudioFilter(behaviour) || !go || !go->IsActiveInHierarchy())
        return nullptr;
    AudioCustomFilter* filter = CreateBehaviourAudioFilter(behaviour);
    return filter ? filter->GetOrCreateDSP() : nullptr;
}

audiokit::DSP* GetAudioFilterDSP(MonoBehaviour& behaviour)
{
    auto found = CustomFilters().find(&behaviour);
    return found == CustomFilters().end() ? nullptr : found->second->GetDSP();
}

AudioCustomFilter* GetAudioCustomFilter(audiokit::DSP* dsp)
{
    void* data = nullptr;
    if (!dsp || dsp->getUserData(&data) != audiokit::kOk)
        return nullptr;
    // The user data of a unit made elsewhere could be anything, so it is compared with the known
    // filters and never cast. An orphaned filter is not found.
    for (const auto& entry : CustomFilters())
        if (entry.second == data)
            return entry.second;
    return nullptr;
}

AudioCustomFilter* CreateBehaviourAudioFilter(MonoBehaviour& behaviour)
{
    // Indexing inserts a null entry for a new behaviour, which the next lines fill. The reference
    // stays valid even if the map grows.
    AudioCustomFilter*& slot = CustomFilters()[&behaviour];
    if (!slot)
        slot = new AudioCustomFilter(&behaviour);
    if (slot->GetDSP() && behaviour.GetEnabled() && behaviour.IsAddedToManager())
        AUDIO_CHECK(slot->GetDSP()->setBypass(false), kCustomFilterPath);
    return slot;
}

void DestroyAudioCustomFilter(AudioCustomFilter* filter)
{
    if (!filter)
        return;
    // The entry goes first: the key is read from the filter, and the destructor may stop a source,
    // during which no lookup should find a filter being destroyed.
    CustomFilters().erase(filter->GetOwner());
    delete filter;
    if (CustomFilters().empty())
        SharedFilterSamples() = nullptr;
}

void DetachAudioSourceFilters(AudioSource& source, audiokit::ChannelGroup* group)
{
    for (const auto& entry : CustomFilters())
    {
        AudioCustomFilter* filter = entry.second;
        if (filter->GetSource() != &source)
            continue;
        // Only the link to a filtered source is cut; a source that plays the unit as its sound is
        // left alone. The unit is taken out of the group but not released, so it can be attached
        // again.
        filter->SetSource(nullptr);
        if (group && filter->GetDSP())
            group->removeDSP(filter->GetDSP());
    }
}

void ReleaseAllAudioCustomFilterDSPs()
{
    // The filters stay in the map without units, and GetOrCreateDSP makes new ones once the kit
    // runs again.
    for (const auto& entry : CustomFilters())
        entry.second->ReleaseDSP();
    SharedFilterSamples() = nullptr;
}

// The cleanup hook is what keeps the map sound: its keys are raw behaviour pointers, so an entry
// must not outlive its behaviour.
void InstallAudioFilterHooks()
{
    ScriptAudioFilterHooks hooks;
    hooks.setEnabled = &OnFilterBehaviourEnabled;
    hooks.cleanup = &OnFilterBehaviourCleanup;
    SetScriptAudioFilterHooks(hooks);
}

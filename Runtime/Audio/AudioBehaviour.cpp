/*
 * Connects a listener component to the audio manager. Adding it registers the listener, puts the
 * script filters of its game object on a channel group and sends a first position; later calls to
 * UpdateAttributes derive the velocity from the position remembered last time. A script filter has
 * one owner at a time, a source or a listener, and both attaching and releasing go by that owner.
 */
#include "Runtime/Audio/AudioBehaviour.h"

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"

template <class TransferFunction>
void AudioBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ORVAN_IMPLEMENT_SERIALIZE(AudioBehaviour)

void AudioListener::AddToManager()
{
    if (AudioManager* manager = GetAudioManagerOrNull())
        manager->AddAudioListener(*this);
    // This call and UpdateAttributes look the manager up themselves and return early without one.
    AttachCustomFilters();
    // Cleared before the update, so that a position left from an earlier time cannot be taken for
    // movement; the first update sends velocity zero.
    m_HasPosition = false;
    UpdateAttributes();
}

void AudioListener::AttachCustomFilters()
{
    GameObject* go = GetGameObjectPtr();
    AudioManager* manager = GetAudioManagerOrNull();
    if (!go || !manager || !manager->GetChannelGroup_FX_IgnoreVolume())
        return;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        Orvan::Component& component = go->GetComponentAtIndex(i);
        if (!component.IsDerivedFrom(ClassID(MonoBehaviour)))
            continue;
        // Attaching may create the DSP, whereas releasing uses the getter that does not. A script
        // without a custom filter yields null and is passed over.
        audiokit::DSP* dsp = GetOrCreateAudioFilterDSP(static_cast<MonoBehaviour&>(component));
        AudioCustomFilter* filter = GetAudioCustomFilter(dsp);
        if (!filter)
            continue;
        // A filter already held by a source stays with it. The loop goes on, so the object's other
        // filters are still attached.
        if (filter->GetSource() || filter->GetPlayingSource())
        {
            WarningStringObject("GameObject has both an AudioSource and an AudioListener attached. While built-in filters like lowpass are instantiated "
                                "separately, the custom script DSP filter components may only be used by either the AudioSource or AudioListener at a "
                                "time. In this case it was attached to the AudioListener first, so it remains connected to this.",
                                GetInstanceID());
            continue;
        }
        // Records the owner, which ReleaseCustomFilters later compares with this listener.
        filter->SetListener(this);
        AUDIO_CHECK(manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0), "Runtime/Audio/AudioBehaviour.cpp");
    }
}

void AudioListener::ReleaseCustomFilters()
{
    GameObject* go = GetGameObjectPtr();
    if (!go)
        return;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        Orvan::Component& component = go->GetComponentAtIndex(i);
        if (!component.IsDerivedFrom(ClassID(MonoBehaviour)))
            continue;
        if (AudioCustomFilter* filter = GetAudioCustomFilter(GetAudioFilterDSP(static_cast<MonoBehaviour&>(component))))
            if (filter->GetListener() == this)
                filter->ReleaseDSP();
    }
}

// Takes the listener off the manager and nothing more; letting go of the script filters is the
// separate call above.
void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerOrNull())
        manager->RemoveAudioListener(*this);
}

void AudioListener::UpdateAttributes()
{
    const GameObject* go = GetGameObjectPtr();
    const Transform* transform = go ? go->GetTransform() : nullptr;
    AudioManager* manager = GetAudioManagerOrNull();
    if (!transform || !manager)
        return;
    const Vector3f position = transform->GetPosition();
    Vector3f velocity(0, 0, 0);
    const TimeManager* time = GetTimeManagerIfExists();
    // Velocity is distance over frame time: 3 units in 0.5 seconds give 6 units per second. With
    // no earlier position or a frame time of zero it stays zero, which also avoids a division by
    // zero.
    if (m_HasPosition && time && time->GetDeltaTime() > 0)
        velocity = (position - m_LastPosition) * (1.0f / time->GetDeltaTime());
    m_LastPosition = position;
    m_HasPosition = true;
    // Local z is forward and local y is up. The call below takes up before forward.
    const Vector3f forward = transform->TransformDirection(Vector3f(0, 0, 1));
    const Vector3f up = transform->TransformDirection(Vector3f(0, 1, 0));
    manager->UpdateListenerAttributes(audiokit::Vector{position.x, position.y, position.z}, audiokit::Vector{velocity.x, velocity.y, velocity.z},
                                      audiokit::Vector{up.x, up.y, up.z}, audiokit::Vector{forward.x, forward.y, forward.z});
}

template <class TransferFunction>
void AudioListener::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ORVAN_IMPLEMENT_SERIALIZE(AudioListener)

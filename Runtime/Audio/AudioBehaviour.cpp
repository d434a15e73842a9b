#include "Runtime/Audio/AudioBehaviour.h"

#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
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
    m_HasPosition = false;
    UpdateAttributes();
}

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
    if (m_HasPosition && time && time->GetDeltaTime() > 0)
        velocity = (position - m_LastPosition) * (1.0f / time->GetDeltaTime());
    m_LastPosition = position;
    m_HasPosition = true;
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

#pragma once
// Where the mix is heard from: the most recently enabled listener hands its
// position, velocity and orientation to the kit every frame.
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Core/Math/Vector3.h"

class AudioListener : public AudioBehaviour
{
    ORVAN_DECLARE_OBJECT(AudioListener, AudioBehaviour)
    ORVAN_DECLARE_SERIALIZE(AudioListener)
public:
    AudioListener(MemoryLabel label, ObjectCreationMode mode) : AudioBehaviour(label, mode) {}

    void AddToManager() override;
    void RemoveFromManager() override;
    void UpdateAttributes();
    // The behaviours' audio filters on this game object filter the whole mix.
    void AttachCustomFilters();
    void ReleaseCustomFilters();
    const Vector3f& GetPosition() const { return m_LastPosition; }

protected:
    ~AudioListener() override {}

private:
    Vector3f m_LastPosition{0, 0, 0};
    bool m_HasPosition = false;
};

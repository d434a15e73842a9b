#pragma once
// The base of the audio components (listener and source).
#include "Runtime/Objects/Behaviour/Behaviour.h"

class AudioBehaviour : public Behaviour
{
    ORVAN_DECLARE_OBJECT(AudioBehaviour, Behaviour)
    ORVAN_DECLARE_SERIALIZE(AudioBehaviour)
protected:
    AudioBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    ~AudioBehaviour() override {}
};

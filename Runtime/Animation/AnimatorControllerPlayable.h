#pragma once
// The playable an animator makes for its controller: an animation playable
// (kind 0) whose inputs script code may not change nor weigh, evaluated on a job
// worker only when its controller's state machines allow it.
#include "Runtime/Director/Playable.h"
#include "Runtime/Serialize/PPtr.h"

class RuntimeAnimatorController;

class AnimatorControllerPlayable : public Playable
{
public:
    AnimatorControllerPlayable();

    bool CanRunOnWorkerThread() const override;
    void SetController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetController() const;
    void SetSpeed(float speed) { m_Speed = speed; }
    float GetSpeed() const { return m_Speed; }

private:
    PPtr<RuntimeAnimatorController> m_Controller;
    float m_Speed = 1.0f;
};

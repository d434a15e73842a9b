#pragma once
// The playable an animator makes for its controller: an animation playable
// (kind 0) whose inputs script code may not change nor weigh, evaluated on a job
// worker only when its controller's state machines allow it.
#include <memory>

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
    InstanceID GetControllerID() const { return m_Controller.GetInstanceID(); }
    void SetSpeed(float speed) { m_Speed = speed; }
    float GetSpeed() const { return m_Speed; }
    // The evaluation's per-playable records (controller memory, workspaces), made when it binds.
    std::shared_ptr<void>& EvaluationData() { return m_EvaluationData; }

private:
    std::shared_ptr<void> m_EvaluationData;
    PPtr<RuntimeAnimatorController> m_Controller;
    float m_Speed = 1.0f;
};

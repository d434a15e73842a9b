#pragma once
// The behaviour that plays a playable graph: Play binds a root to the player and
// hands the playback to the scheduler, which advances its time and evaluates it
// at the playback's stage every frame. Abstract; the animator derives from it.
#include <vector>

#include "Runtime/Director/DirectorScheduler.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"

class DirectorPlayer : public Behaviour
{
    ORVAN_DECLARE_OBJECT(DirectorPlayer, Behaviour)
    ORVAN_DECLARE_SERIALIZE(DirectorPlayer)
public:
    DirectorPlayer(MemoryLabel label, ObjectCreationMode mode);

    void CleanupBeforeDestroy() override;
    void AddToManager() override {}
    void RemoveFromManager() override {}

    virtual void CollectStageCallbacks(std::vector<DirectorStageCallbackPair>& callbacks);
    virtual void OnGraphChanged(PlayableFrameData& frame, Playable* root, int32_t outputIndex);
    virtual int32_t GetTimeMode() const { return 1; }
    virtual void SetTime(double time);
    virtual double GetTime() const;
    // Replaces any playback; a null root logs and binds nothing but still plays.
    virtual void Play(Playable* root, OrvanEngine::ScriptObject* playerData);
    virtual void Stop();
    virtual void ApplyUpdateStage();

    GraphPlayback* GetPlayback() const { return m_Playback; }
    bool IsPlaying() const { return m_Playback != nullptr; }

    // The process pass: ProcessFrame over the nodes of positive weight.
    static void ProcessStage(std::vector<DirectorStageEntry>& entries);

protected:
    ~DirectorPlayer() override;

private:
    GraphPlayback* m_Playback = nullptr;
};

void AddDirectorClasses();

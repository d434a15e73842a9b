#pragma once
// A scene load: the loading thread reads the shared assets and the level file;
// the main thread integrates their textures, meshes and other assets while the
// load goes on, then activates the scene: unloads the previous ones for a single
// load and awakes the scene's objects in class order.
#include <atomic>
#include <string>
#include <vector>

#include "Runtime/Loading/Preload/LoadOperation.h"
#include "Runtime/Objects/BaseObject.h"

struct RuntimeScene;

class LoadSceneOperation : public LoadOperation
{
public:
    LoadSceneOperation(RuntimeScene& scene, const std::string& levelPath, int loadMode, bool mustCompleteNextFrame);

    void Perform() override;
    bool IntegrateTimeSliced(int timeLimitMs) override;
    void IntegrateMainThread() override;
    bool MustCompleteNextFrame() const override { return m_MustCompleteNextFrame; }
    bool GetAllowSceneActivation() const override { return m_AllowSceneActivation.load(std::memory_order_relaxed); }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation.store(allow, std::memory_order_relaxed); }

    // Null once integrated.
    RuntimeScene* GetScene() const { return m_Scene; }
    int GetLoadMode() const { return m_LoadMode; }

protected:
    ~LoadSceneOperation() override;

private:
    RuntimeScene* m_Scene;
    const std::string m_LevelPath;
    const std::string m_SharedAssetsPath;
    const int m_LoadMode;
    const bool m_MustCompleteNextFrame;
    std::atomic<bool> m_AllowSceneActivation{true};
    bool m_IntegrationDeferred = false;
    // Written by the thread before its status is published: the scene's own
    // objects, awoken together at activation, and whether the level file could
    // not be read at all.
    std::vector<InstanceID> m_SceneObjects;
    bool m_LevelUnreadable = false;
};

// The unloading of unused assets, queued behind what is loading; the thread
// takes nothing else until its main-thread part has run.
class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    void Perform() override;
    void IntegrateMainThread() override;
    bool CanThreadContinue() const override { return false; }

private:
    std::string m_Report;   // the closed files' line, printed on the main thread
};
UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation();

// The player's steps after a single load (absent: none).
void SetAfterLevelLoadFunction(void (*function)());

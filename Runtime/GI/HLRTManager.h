#pragma once
// The engine's side of the GI kit's update manager: the thread group whose
// "EnlightenWorker" threads run the kit's solving tasks, and the update manager
// that makes the engine's atlased systems.
#include <vector>

#include "Platform/GIKit/GIKit.h"

class Thread;
class Semaphore;

class HLRTThreadGroup final : public Enlighten::IThreadGroup
{
public:
    explicit HLRTThreadGroup(int32_t count) : m_ThreadCount(count) {}
    void Release() override;
    ~HLRTThreadGroup() override;
    void Start() override;
    void Stop() override;
    int32_t GetThreadCount() const override { return m_ThreadCount; }
    void RunTasks(const Enlighten::TaskRecord* tasks) override;
    // Threads running now (tests).
    int32_t GetRunningThreadCount() const;

    struct ControlBlock;

private:
    static void* ThreadEntry(void* block);
    int32_t m_ThreadCount;
    std::vector<Thread*> m_Threads;
    std::vector<ControlBlock*> m_Blocks;
};

HLRTThreadGroup* CreateHLRTThreadGroup(int32_t count);

class HLRTManager final : public Enlighten::MultithreadCpuUpdateManager
{
public:
    explicit HLRTManager(const Enlighten::UpdateManagerProperties& properties) : Enlighten::MultithreadCpuUpdateManager(properties) {}
    Enlighten::BaseSystem* CreateSystemObject(const Enlighten::InputWorkspace* workspace,
                                              const Enlighten::PrecomputedVisibilityData* visibility) override;
    static HLRTManager* Create(const Enlighten::UpdateManagerProperties& properties);
};

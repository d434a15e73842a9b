/*
 * Runs solving tasks on a fixed group of worker threads and creates the engine's own system and
 * manager objects. Each worker has a control block with a start and a done semaphore: RunTasks
 * hands every worker one record, signals start and blocks until all have signalled done. Stop
 * wakes the workers with the quit flag set, joins them and frees everything, and both Start and
 * the destructor go through it.
 */
#include "Runtime/GI/HLRTManager.h"

#include <atomic>
#include <new>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GI/GIOutputTextures.h"

struct HLRTThreadGroup::ControlBlock
{
    Thread* thread = nullptr;
    // Written by RunTasks before the start signal, read by the worker after it.
    const Enlighten::TaskRecord* task = nullptr;
    Semaphore start;
    Semaphore done;
};

HLRTThreadGroup* CreateHLRTThreadGroup(int32_t count) { return ORVAN_NEW(HLRTThreadGroup, kMemGI)(count); }

void HLRTThreadGroup::Release()
{
    // Releases are the kit's; the object came from the engine's allocator.
    ORVAN_DELETE(this, kMemGI);
}

HLRTThreadGroup::~HLRTThreadGroup() { Stop(); }

void HLRTThreadGroup::Start()
{
    // Stopping first means a second Start never leaves older threads running. On a group that was
    // never started it does nothing.
    Stop();
    m_Threads.assign(size_t(m_ThreadCount), nullptr);
    m_Blocks.assign(size_t(m_ThreadCount), nullptr);
    for (int32_t i = 0; i < m_ThreadCount; ++i)
    {
        m_Threads[size_t(i)] = ORVAN_NEW(Thread, kMemGI)();
        m_Blocks[size_t(i)] = ORVAN_NEW(ControlBlock, kMemGI)();
    }
    PrintConsole("Setting up %d worker threads for Enlighten.\n", m_ThreadCount);
    for (int32_t i = 0; i < m_ThreadCount; ++i)
    {
        ControlBlock* b = m_Blocks[size_t(i)];
        b->task = nullptr;
        // Must be set before Run, because the new thread reads its own Thread through the block at
        // once.
        b->thread = m_Threads[size_t(i)];
        b->start.Reset();
        b->thread->SetName("EnlightenWorker");
        b->thread->Run(&ThreadEntry, b, 0, -1);
    }
}

void* HLRTThreadGroup::ThreadEntry(void* p)
{
    ControlBlock* b = static_cast<ControlBlock*>(p);
    b->thread->SetPriority(kBelowNormalPriority);
    PrintConsole("  Thread -> id: %lx -> priority: %d \n", static_cast<unsigned long>(b->thread->GetPlatformThreadId()),
                 static_cast<int>(b->thread->GetPriority()));
    while (!b->thread->IsQuitSignaled())
    {
        b->start.WaitForSignal();
        // Stop also signals start, with no task to run, so the flag is tested again after waking.
        if (b->thread->IsQuitSignaled())
            break;
        if (const Enlighten::TaskRecord* t = b->task)
        {
            // The stop condition is asked only after a call has returned, so each task gets at
            // least one call.
            while (Enlighten::RunWorkerTask(t->context, t->argument) && !(t->stop && t->stop->ShouldStop()))
            {
            }
        }
        // Cleared before done is signalled. Afterwards RunTasks may return and a new call may
        // store the next task, which a late clear would wipe out.
        b->task = nullptr;
        b->done.Signal();
    }
    return nullptr;
}

// The array needs one record per started worker, so with three workers tasks[0] to tasks[2] are
// read. The records must stay valid until this returns.
void HLRTThreadGroup::RunTasks(const Enlighten::TaskRecord* tasks)
{
    for (size_t i = 0; i < m_Blocks.size(); ++i)
    {
        m_Blocks[i]->task = &tasks[i];
        // Reset before start is signalled, or a quick worker's done could be erased and the wait
        // below would never end.
        m_Blocks[i]->done.Reset();
        m_Blocks[i]->start.Signal();
    }
    for (ControlBlock* b : m_Blocks)
        b->done.WaitForSignal();
}

void HLRTThreadGroup::Stop()
{
    for (ControlBlock* b : m_Blocks)
    {
        if (!b || !b->thread)
            continue;
        // The quit flag's store is seq_cst (a release) and the signal comes after it: the worker's
        // wait returns after the signal and its acquire load of the flag then sees it. No fence.
        b->thread->RequestQuit();
        b->start.Signal();
        b->thread->WaitForExit(false);
    }
    // Freed only after every worker has exited, since a running one still uses its Thread and its
    // block's semaphores.
    for (Thread*& t : m_Threads)
    {
        if (t)
            ORVAN_DELETE(t, kMemGI);
        t = nullptr;
    }
    for (ControlBlock*& b : m_Blocks)
    {
        if (b)
            ORVAN_DELETE(b, kMemGI);
        b = nullptr;
    }
    m_Threads.clear();
    m_Blocks.clear();
}

int32_t HLRTThreadGroup::GetRunningThreadCount() const
{
    int32_t n = 0;
    for (Thread* t : m_Threads)
        n += t && t->IsRunning() ? 1 : 0;
    return n;
}

Enlighten::BaseSystem* HLRTManager::CreateSystemObject(const Enlighten::InputWorkspace* workspace, const Enlighten::PrecomputedVisibilityData* visibility)
{
    // Making an AtlasedSystem here is what gives the manager's systems the CommitOutput that marks
    // atlas textures for upload. Null when the allocation fails.
    void* p = Geo::GeoAlloc(sizeof(AtlasedSystem), 16);
    return p ? new (p) AtlasedSystem(workspace, visibility) : nullptr;
}

HLRTManager* HLRTManager::Create(const Enlighten::UpdateManagerProperties& properties)
{
    void* p = Geo::GeoAlloc(sizeof(HLRTManager), 16);
    return p ? new (p) HLRTManager(properties) : nullptr;
}

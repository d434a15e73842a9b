#pragma once
// What the stand-in's own files share: rule reports and the GPU timeline.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "Platform/Metal/Metal.h"

namespace mtl
{
void ReportViolation(const char* rule, const std::string& detail);

// The one thread that executes a device's committed buffers in commit order. A
// buffer runs once `lag` later buffers were committed, or when someone waits for it.
class Timeline
{
public:
    Timeline(Executor& executor, uint32_t lag);
    ~Timeline();
    uint64_t Commit(CommandBuffer& buffer);
    void WaitFor(uint64_t number);
    void WaitIdle();
    // Lets every buffer committed so far run without waiting for later commits.
    void RunCommitted();
    bool IsTimelineThread() const { return std::this_thread::get_id() == m_Thread.get_id(); }

private:
    void Run();
    Executor& m_Executor;
    const uint32_t m_Lag;
    std::mutex m_Mutex;
    std::condition_variable m_Work, m_Done;
    std::deque<CommandBuffer*> m_Pending;
    uint64_t m_Committed = 0, m_Completed = 0, m_Forced = 0;
    bool m_Quit = false;
    std::thread m_Thread;
};
}

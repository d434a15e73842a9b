#pragma once
#include "Runtime/Core/Jobs/JobSystem.h"

// The global job system with a set number of workers for one test, whatever processors the
// machine gives this process: a case about jobs on workers runs them on one core too. A job
// system another test keeps is used as it is (Owns() is false).
class TestJobSystem
{
public:
    explicit TestJobSystem(int workers) : m_Own(!JobSystemExists())
    {
        if (m_Own)
            CreateJobSystem(workers);
    }
    ~TestJobSystem()
    {
        if (m_Own)
            DestroyJobSystem();
    }
    TestJobSystem(const TestJobSystem&) = delete;
    TestJobSystem& operator=(const TestJobSystem&) = delete;

    bool Owns() const { return m_Own; }

private:
    bool m_Own;
};

#pragma once
// Counting semaphore that starts at 0.
#include <semaphore.h>

class Semaphore
{
public:
    Semaphore();
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void WaitForSignal();
    void Signal();
    // Drops any stored signals: the count is 0 again. Nobody may be waiting.
    void Reset();

private:
    sem_t m_Semaphore;
};

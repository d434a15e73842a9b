/*
 * Wraps a POSIX semaphore private to the process; each Signal lets one wait through, even if it
 * comes first.
 */
#include "Runtime/Core/Threads/Semaphore.h"

#include <cerrno>

Semaphore::Semaphore() { sem_init(&m_Semaphore, 0, 0); }
Semaphore::~Semaphore() { sem_destroy(&m_Semaphore); }

void Semaphore::WaitForSignal()
{
    // A signal handler can interrupt the wait before a count was taken, so EINTR retries.
    while (sem_wait(&m_Semaphore) != 0 && errno == EINTR)
    {
    }
}

void Semaphore::Signal() { sem_post(&m_Semaphore); }

void Semaphore::Reset()
{
    sem_destroy(&m_Semaphore);
    sem_init(&m_Semaphore, 0, 0);
}

/*
 * Forwards both calls to the shared background queue, which owns the callback list and its lock.
 */
#include "Runtime/Loading/MainThreadCallbacks.h"

#include "Runtime/Loading/BackgroundJobQueue.h"

void QueueMainThreadCallback(MainThreadCallback callback, void* userData)
{
    GetBackgroundJobQueue()->QueueMainThreadCallback(callback, userData);
}

void RunQueuedMainThreadCallbacks()
{
    GetBackgroundJobQueue()->RunMainThreadCallbacks();
}

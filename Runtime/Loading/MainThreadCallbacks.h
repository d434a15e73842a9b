#pragma once
// Callbacks that background work queues for the main thread (the background
// worker queue's list, see BackgroundJobQueue.h). The player loop
// runs them once a frame: the queue is swapped out under its lock and each
// callback runs outside it, so a callback may queue the next one (it then runs
// in the following frame).
typedef void (*MainThreadCallback)(void* userData);

// Any thread.
void QueueMainThreadCallback(MainThreadCallback callback, void* userData);
// Main thread: runs what was queued before the call, in queue order.
void RunQueuedMainThreadCallbacks();

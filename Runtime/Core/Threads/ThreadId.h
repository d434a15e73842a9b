#pragma once
// Main-thread identity: the engine records its main thread at start-up; logging
// and main-thread-only operations compare the calling thread against it.

// Records the calling thread as the engine's main thread. Until it is called the
// thread that constructed the program's static objects counts as the main thread.
void SetMainThread();

bool CurrentThreadIsMainThread();

/*
 * Carries key changes from the code that sets them to the input poll through one mutex-guarded
 * queue, so the two sides may run on different threads.
 */
#include "Platform/Shell/HardwareKeys.h"

#include <mutex>

namespace pal
{
    namespace
    {
        struct KeyQueue
        {
            std::mutex lock;
            std::vector<std::pair<int, bool>> changes;
        };
        KeyQueue& Queue()
        {
            static KeyQueue queue;
            return queue;
        }
    }

    namespace HardwareKeys
    {
        void Set(int keyCode, bool pressed)
        {
            KeyQueue& q = Queue();
            std::lock_guard<std::mutex> hold(q.lock);
            q.changes.emplace_back(keyCode, pressed);
        }

        std::vector<std::pair<int, bool>> TakeChanges()
        {
            KeyQueue& q = Queue();
            std::lock_guard<std::mutex> hold(q.lock);
            std::vector<std::pair<int, bool>> taken;
            // The swap empties the queue and takes its contents under one lock, so no change is
            // lost or taken twice.
            taken.swap(q.changes);
            return taken;
        }

        void Reset() { (void)TakeChanges(); }
    }
}

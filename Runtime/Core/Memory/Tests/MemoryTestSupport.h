/*
 * Constructing a capture empties one message list held in function-local statics and installs
 * Observe, which appends to it; destruction uninstalls the observer. The list is shared by every
 * instance, so captures must not overlap: a second one wipes the first one's messages, and its end
 * stops recording for both.
 */
#pragma once
// Captures what the memory layer logs and prints while a test runs.
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryDiagnostics.h"

struct CapturedMemoryMessage
{
    std::string text;
    uint32_t mode;
    bool console;
};

class MemoryMessageCapture
{
public:
    MemoryMessageCapture()
    {
        Messages().clear();
        SetMemoryMessageObserver(&Observe);
    }
    ~MemoryMessageCapture() { SetMemoryMessageObserver(nullptr); }

    // Returns a copy made under the lock, so callers can iterate it while other threads still
    // report messages.
    std::vector<CapturedMemoryMessage> Logged() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        std::vector<CapturedMemoryMessage> out;
        for (const auto& m : Messages())
            if (!m.console)
                out.push_back(m);
        return out;
    }
    std::vector<CapturedMemoryMessage> Printed() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        std::vector<CapturedMemoryMessage> out;
        for (const auto& m : Messages())
            if (m.console)
                out.push_back(m);
        return out;
    }
    // Takes no lock itself: Logged() does, and the mutex is not recursive.
    int CountLogged(const std::string& text) const
    {
        int n = 0;
        for (const auto& m : Logged())
            n += m.text == text;
        return n;
    }

private:
    static std::vector<CapturedMemoryMessage>& Messages()
    {
        static std::vector<CapturedMemoryMessage> messages;
        return messages;
    }
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static void Observe(const char* text, uint32_t mode, bool console)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Messages().push_back({text, mode, console});
    }
};

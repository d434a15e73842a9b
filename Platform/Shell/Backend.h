#pragma once
// The two back ends behind pal::Application. Private to Platform/.
#include <memory>

namespace pal
{
    class Application;

    class Backend
    {
    public:
        virtual ~Backend() = default;
        virtual bool Start(Application& app) = 0;
        virtual bool IsHeadless() const = 0;
        // Window: turns pending system events into lifecycle calls and touches.
        virtual void PumpEvents(Application& app) { (void)app; }
        // Window: waits for the next 60 Hz refresh.
        virtual void WaitForRefresh() {}
        virtual void Shutdown() {}
    };

    std::unique_ptr<Backend> CreateHeadlessBackend(bool paced = false);
    // null (with a message on stderr) when no window can be opened.
    std::unique_ptr<Backend> CreateWindowBackend();
}

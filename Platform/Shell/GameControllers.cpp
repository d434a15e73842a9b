/*
 * Keeps one process-wide list of controllers, filled by simulated connects or by the window back
 * end, and answers polls from it. Pollers address a controller by its index and the back end by
 * its device handle, but both routes end at the same record. A state write replaces the whole
 * stored state and a read copies it out. Removing a controller shifts the later ones down by one,
 * so an index holds only until the next removal. The list has no lock, so callers must keep their
 * calls from overlapping.
 */
#include "Platform/Shell/GameControllers.h"

#include <vector>

namespace pal
{
    namespace
    {
        struct Controller
        {
            void* device = nullptr;   // the window back end's handle; null when simulated
            ControllerState state;
            std::function<void(int index)> pauseHandler;
        };
        struct ControllerList
        {
            std::vector<Controller> controllers;
            bool backendSupport = false;
            bool simulatedEver = false;
        };
        ControllerList& List()
        {
            static ControllerList s_List;
            return s_List;
        }
        // Null for an index outside the list: with two controllers, 0 and 1 resolve while -1 and 2
        // do not. The pointer goes into the vector, so adding or removing a controller can
        // invalidate it.
        Controller* At(int index)
        {
            ControllerList& l = List();
            return index >= 0 && index < static_cast<int>(l.controllers.size()) ? &l.controllers[static_cast<size_t>(index)] : nullptr;
        }
        // Expects a real handle, since simulated controllers store null and a null argument would
        // match the first of them.
        Controller* ByDevice(void* device)
        {
            for (Controller& c : List().controllers)
                if (c.device == device)
                    return &c;
            return nullptr;
        }
        // Accepts null, so callers can pass a failed lookup straight in.
        void FirePause(Controller* c)
        {
            if (c && c->pauseHandler)
            {
                // The controller's place now: earlier controllers may have gone
                // since the handler was installed. The handler may change the
                // list: call a copy.
                const int index = static_cast<int>(c - List().controllers.data());
                std::function<void(int)> handler = c->pauseHandler;
                handler(index);
            }
        }
    }

    bool GameControllers::Available() { return List().backendSupport || List().simulatedEver; }
    int GameControllers::Count() { return static_cast<int>(List().controllers.size()); }

    bool GameControllers::Read(int index, ControllerState& out)
    {
        Controller* c = At(index);
        if (!c)
            return false;
        // Reached only for a valid index; otherwise the caller's struct keeps its old contents.
        out = c->state;
        return true;
    }

    bool GameControllers::HasPauseHandler(int index)
    {
        Controller* c = At(index);
        return c && static_cast<bool>(c->pauseHandler);
    }

    // An empty function removes the handler; an index out of range is ignored.
    void GameControllers::SetPauseHandler(int index, std::function<void(int index)> handler)
    {
        if (Controller* c = At(index))
            c->pauseHandler = std::move(handler);
    }

    int GameControllers::ConnectSimulated(int profile)
    {
        ControllerList& l = List();
        l.simulatedEver = true;
        Controller c;
        c.state.profile = profile;
        l.controllers.push_back(c);
        return static_cast<int>(l.controllers.size()) - 1;
    }

    void GameControllers::SetSimulatedState(int index, const ControllerState& state)
    {
        if (Controller* c = At(index))
            c->state = state;
    }

    // Points at the stored state itself, so edits show in the next Read. Fetch it again after the
    // list changes.
    ControllerState* GameControllers::SimulatedState(int index)
    {
        Controller* c = At(index);
        return c ? &c->state : nullptr;
    }

    void GameControllers::PressPause(int index) { FirePause(At(index)); }

    // Drops back-end devices as well as simulated ones, but leaves the back end's support flag as
    // it was.
    void GameControllers::DisconnectAll()
    {
        ControllerList& l = List();
        l.controllers.clear();
        l.simulatedEver = false;
    }

    void GameControllers::SetBackendSupport(bool available) { List().backendSupport = available; }

    int GameControllers::AddDevice(void* device)
    {
        // A handle already listed adds nothing and yields -1, which keeps handles unique and lets
        // RemoveDevice stop at its first match.
        if (ByDevice(device))
            return -1;
        Controller c;
        c.device = device;
        List().controllers.push_back(c);
        return static_cast<int>(List().controllers.size()) - 1;
    }

    void GameControllers::RemoveDevice(void* device)
    {
        std::vector<Controller>& v = List().controllers;
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i].device == device)
            {
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }

    void GameControllers::SetDeviceState(void* device, const ControllerState& state)
    {
        if (Controller* c = ByDevice(device))
            c->state = state;
    }

    void GameControllers::PressPauseOfDevice(void* device) { FirePause(ByDevice(device)); }

    void GameControllers::ForEachDevice(const std::function<void(void*)>& fn)
    {
        // The handles are copied first so that fn may add or remove devices without breaking the
        // iteration.
        std::vector<void*> devices;
        for (const Controller& c : List().controllers)
            if (c.device)
                devices.push_back(c.device);
        for (void* d : devices)
            fn(d);
    }
}

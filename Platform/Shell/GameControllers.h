#pragma once
// The platform's game controllers as the shell polls them: a list of
// controllers, each with its profile's elements read at poll time and a pause
// handler. A window reads game pads through SDL's game-controller API; headless
// runs have none unless a test or a scenario connects a simulated one.
#include <functional>

namespace pal
{
    struct ControllerButton
    {
        bool pressed = false;
        float value = 0.0f;
    };

    struct ControllerState
    {
        enum Profile { kNoProfile = 0, kStandardProfile = 1, kExtendedProfile = 2 };
        int profile = kExtendedProfile;
        float dpadX = 0, dpadY = 0;
        float leftThumbX = 0, leftThumbY = 0, rightThumbX = 0, rightThumbY = 0;   // y up
        ControllerButton dpadUp, dpadRight, dpadDown, dpadLeft;
        ControllerButton a, b, x, y, leftShoulder, rightShoulder, leftTrigger, rightTrigger;   // triggers: extended only
        bool hasMotion = false;
        float gravity[3] = {0, 0, 0};
        float userAcceleration[3] = {0, 0, 0};
        float rotationRate[3] = {0, 0, 0};
        float attitude[4] = {0, 0, 0, 1};
    };

    namespace GameControllers
    {
        // Whether the controller support exists at all (SDL's subsystem in a
        // window; a simulated controller was ever connected headless).
        bool Available();
        int Count();
        bool Read(int index, ControllerState& out);
        bool HasPauseHandler(int index);
        // The handler gets the controller's index at the time of the press.
        void SetPauseHandler(int index, std::function<void(int index)> handler);

        // Simulated controllers (headless tests and scenarios); the index they got.
        int ConnectSimulated(int profile);
        void SetSimulatedState(int index, const ControllerState& state);
        ControllerState* SimulatedState(int index);   // null when out of range
        // The controller's pause button, as the system reports it.
        void PressPause(int index);
        void DisconnectAll();

        // The window back end's side.
        void SetBackendSupport(bool available);
        int AddDevice(void* device);
        void RemoveDevice(void* device);
        void SetDeviceState(void* device, const ControllerState& state);
        void PressPauseOfDevice(void* device);
        // Calls fn(device) for every backend device (to refresh their states).
        void ForEachDevice(const std::function<void(void* device)>& fn);
    }
}

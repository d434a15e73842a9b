/*
 * Feeds motion sensors, game controllers, hardware keys and location data to the engine, turned to
 * match the content orientation where that matters. The accelerometer pushes events through a
 * handler on another thread, while gyro, device motion and controllers are read when the poll
 * functions are called. The main thread passes the orientation to that handler through an atomic,
 * refreshed at start and at each motion poll. Controller state lives in s_Poll between polls;
 * location and heading callbacks store their latest values for the static getters.
 */
#include "Classes/iPhone_Sensors/iPhone_Sensors.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>

#include "Classes/OrvanAppController.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Shell/GameControllers.h"
#include "Platform/Shell/HardwareKeys.h"
#include "Platform/Shell/Motion.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/ShellInterface.h"

namespace
{
    // Exists only between StartMotionSensors and StopMotionSensors; null means stopped.
    std::unique_ptr<pal::MotionManager> s_MotionManager;
    // The content orientation as the main thread last saw it: the accelerometer
    // handler runs on the motion manager's thread and must not reach into the view.
    std::atomic<int> s_SensorOrientation{0};
    // Read only by StartMotionSensors, so a change takes effect at the next start.
    bool s_GyroFeature = false;
    float s_GyroUpdateInterval = 0.0f;

    // Outlives a single poll: key codes are looked up once, pause toggles wait here for the next
    // poll, and pressed is rebuilt each time.
    struct ControllerPoll
    {
        bool lookedUp = false;
        bool available = false;
        int buttonKeys[BTN_COUNT] = {};
        bool pressed[BTN_COUNT] = {};
        bool paused[4] = {};
    };
    ControllerPoll s_Poll;

    // Gives 0 when the engine supplies no callback, which keeps the accelerometer from starting.
    int AccelerometerFrequency()
    {
        PlayerEngineServices& e = GetPlayerEngineServices();
        return e.accelerometerFrequency ? e.accelerometerFrequency() : 0;
    }

    void HandleAcceleration(const pal::Acceleration& a)
    {
        float x = static_cast<float>(a.x), y = static_cast<float>(a.y);
        // Relaxed order is enough, because the orientation is a lone value and no other data
        // depends on seeing it.
        OrientSensorXY(s_SensorOrientation.load(std::memory_order_relaxed), x, y);
        PlayerQueueAccelerationEvent(x, y, static_cast<float>(a.z), a.timestamp);
    }

    // Hamilton product q × r, components (x, y, z, w).
    void Multiply(const float q[4], const float r[4], float out[4])
    {
        out[0] = q[3] * r[0] + q[0] * r[3] + q[1] * r[2] - q[2] * r[1];
        out[1] = q[3] * r[1] - q[0] * r[2] + q[1] * r[3] + q[2] * r[0];
        out[2] = q[3] * r[2] + q[0] * r[1] - q[1] * r[0] + q[2] * r[3];
        out[3] = q[3] * r[3] - q[0] * r[0] - q[1] * r[1] - q[2] * r[2];
    }
}

void OrientSensorXY(int o, float& x, float& y)
{
    // Both inputs are copied first because each output may need the other's old value. For (1, 2),
    // orientation 2 gives (-1, -2), 3 gives (-2, 1) and 4 gives (2, -1); other values leave it
    // unchanged.
    const float ox = x, oy = y;
    if (o == 2) { x = -ox; y = -oy; }
    else if (o == 3) { x = -oy; y = ox; }
    else if (o == 4) { x = oy; y = -ox; }
}

void SetGyroscopeFeatureEnabled(bool enabled) { s_GyroFeature = enabled; }

void StartMotionSensors()
{
    // Stored before the accelerometer starts, so its first event already sees the right
    // orientation.
    s_SensorOrientation.store(GetAppContentOrientation(), std::memory_order_relaxed);
    const bool created = !s_MotionManager;
    if (created)
        s_MotionManager = std::make_unique<pal::MotionManager>();
    if (s_GyroFeature)
    {
        if (s_MotionManager->IsGyroAvailable())
            s_MotionManager->StartGyroUpdates(s_GyroUpdateInterval);
        if (s_MotionManager->IsDeviceMotionAvailable())
            s_MotionManager->StartDeviceMotionUpdates(s_GyroUpdateInterval);
    }
    const int frequency = AccelerometerFrequency();
    // Started only along with a new manager, so calling again does not install the handler twice;
    // gyro and device motion are restarted on each call. The lower limit of 1 also prevents a
    // division by zero. A frequency of 50 gives an interval of 0.02 seconds.
    if (created && s_MotionManager->IsAccelerometerAvailable() && frequency >= 1)
        s_MotionManager->StartAccelerometerUpdates(1.0 / frequency, &HandleAcceleration);
}

void StopMotionSensors()
{
    if (!s_MotionManager)
        return;
    // Updates are stopped before the manager that delivers them is destroyed.
    s_MotionManager->StopGyroUpdates();
    s_MotionManager->StopDeviceMotionUpdates();
    s_MotionManager->StopAccelerometerUpdates();
    s_MotionManager.reset();
}

bool IsGyroAvailable() { return s_MotionManager && s_MotionManager->IsGyroAvailable(); }
bool IsHeadingAvailable() { return false; }

// Sends values even with no manager: vectors are then zero and the attitude is the default one, so
// old readings do not linger in the engine.
void PollMotionSensors()
{
    float rate[3] = {0, 0, 0};
    pal::DeviceMotionData motion;
    bool haveMotion = false;
    if (s_MotionManager)
    {
        s_MotionManager->GyroRotationRate(rate);
        haveMotion = s_MotionManager->DeviceMotion(motion);
    }
    // Discards anything a failed read may have left behind.
    if (!haveMotion)
        motion = pal::DeviceMotionData();
    const int o = GetAppContentOrientation();
    s_SensorOrientation.store(o, std::memory_order_relaxed);
    // Turns x and y on local copies and passes z through, since a screen turn is about the z axis.
    auto oriented = [o](const float v[3], void (*set)(float, float, float)) {
        float x = v[0], y = v[1];
        OrientSensorXY(o, x, y);
        set(x, y, v[2]);
    };
    oriented(rate, &PlayerSetGyroRotationRate);
    oriented(motion.rotationRate, &PlayerSetGyroRotationRateUnbiased);
    oriented(motion.userAcceleration, &PlayerSetUserAcceleration);
    oriented(motion.gravity, &PlayerSetGravity);
    float q[4];
    OrientAttitude(o, motion.attitude, q);
    PlayerSetAttitude(q[0], q[1], q[2], q[3]);
}

// Multiplies on the right by a turn about z: a half turn for 2, a quarter turn one way for 3 and
// the other way for 4. The identity (0, 0, 0, 1) at orientation 3 becomes (0, 0, 0.7071068,
// -0.7071068). The arrays q and out must not overlap, because the product is written while q is
// still being read.
void OrientAttitude(int o, const float q[4], float out[4])
{
    const float h = 0.7071068f;
    const float r3[4] = {0, 0, h, -h}, r2[4] = {0, 0, 1, 0}, r4[4] = {0, 0, -h, -h};
    const float* r = o == 3 ? r3 : o == 2 ? r2 : o == 4 ? r4 : nullptr;
    if (r)
        Multiply(q, r, out);
    else
        for (int i = 0; i < 4; ++i)
            out[i] = q[i];
}

// Also forgets the key codes and controller availability, so the next poll looks them up again.
void ResetGameControllerPoll() { s_Poll = ControllerPoll(); }

// Sets the button of one joystick at once and merges it into s_Poll.pressed for the
// joystick-independent keys sent at the end of the poll. A name with code 0 is skipped for the
// single joystick but still merged.
void ReportAggregatedJoystickButton(int joystick, int button, bool pressed)
{
    // Checked before button is used as an index into pressed.
    if (!(button >= 0 && button < BTN_COUNT))
        pal::RaiseAssertion("Classes/iPhone_Sensors", 222, "buttonNum < BTN_COUNT");
    char name[64];
    std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    if (const int code = PlayerKeyNameToCode(name))
        PlayerSetJoystickButton(code, pressed);
    s_Poll.pressed[button] |= pressed;
}

void PollGameControllers()
{
    if (!s_Poll.lookedUp)
    {
        s_Poll.lookedUp = true;
        for (int k = 0; k < BTN_COUNT; ++k)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "joystick button %d", k);
            s_Poll.buttonKeys[k] = PlayerKeyNameToCode(name);
        }
    }
    // A hardware keyboard's keys go to the key state in the order they changed.
    for (const auto& [code, pressed] : pal::HardwareKeys::TakeChanges())
        PlayerSetKeyState(code, pressed);
    // The controller support stays once found.
    if (!s_Poll.available)
        s_Poll.available = pal::GameControllers::Available();
    // Cleared first because the reports below only ever add presses; without this a button would
    // stay down after release.
    for (bool& p : s_Poll.pressed)
        p = false;
    const int count = s_Poll.available ? pal::GameControllers::Count() : 0;
    for (int i = 0; i < count; ++i)
    {
        // Engine joysticks count from 1, controllers from 0.
        const int j = i + 1;
        if (!pal::GameControllers::HasPauseHandler(i))
            pal::GameControllers::SetPauseHandler(i, [](int index) {
                // The controller's place in the list when it is pressed.
                if (index >= 0 && index < 4)
                    s_Poll.paused[index] = !s_Poll.paused[index];
            });
        pal::ControllerState c;
        // A controller that cannot be read is skipped before its pause toggle is cleared, so the
        // toggle waits for a later poll.
        if (!pal::GameControllers::Read(i, c))
            continue;
        struct Element { const pal::ControllerButton* button; int index; };
        std::vector<Element> buttons;
        if (c.profile == pal::ControllerState::kExtendedProfile)
        {
            PlayerSetJoystickAxis(j, 0, c.leftThumbX);
            // The vertical axis is flipped: 0.5 from the controller is sent as -0.5.
            PlayerSetJoystickAxis(j, 1, -c.leftThumbY);
            PlayerSetJoystickAxis(j, 2, c.rightThumbX);
            PlayerSetJoystickAxis(j, 3, -c.rightThumbY);
            // Each index serves as both the button number and the axis number in the loop below.
            buttons = {{&c.dpadUp, 4}, {&c.dpadRight, 5}, {&c.dpadDown, 6}, {&c.dpadLeft, 7}, {&c.a, 14}, {&c.b, 13},
                       {&c.y, 12}, {&c.x, 15}, {&c.leftShoulder, 8}, {&c.rightShoulder, 9}, {&c.leftTrigger, 10}, {&c.rightTrigger, 11}};
        }
        else if (c.profile == pal::ControllerState::kStandardProfile)
        {
            // This profile fills axes 0 and 1 from the directional pad and lists no triggers.
            PlayerSetJoystickAxis(j, 0, c.dpadX);
            PlayerSetJoystickAxis(j, 1, -c.dpadY);
            buttons = {{&c.dpadUp, 4}, {&c.dpadRight, 5}, {&c.dpadDown, 6}, {&c.dpadLeft, 7}, {&c.a, 14}, {&c.b, 13},
                       {&c.y, 12}, {&c.x, 15}, {&c.leftShoulder, 8}, {&c.rightShoulder, 9}};
        }
        for (const Element& e : buttons)
        {
            ReportAggregatedJoystickButton(j, e.index, e.button->pressed);
            // The axis is on or off, not analog: a value of 0.3 is sent as 1.
            PlayerSetJoystickAxis(j, e.index, e.button->value != 0.0f ? 1.0f : 0.0f);
        }
        if (c.hasMotion)
        {
            for (int k = 0; k < 3; ++k)
            {
                PlayerSetJoystickAxis(j, 15 + k, c.gravity[k]);
                PlayerSetJoystickAxis(j, 18 + k, c.userAcceleration[k]);
                PlayerSetJoystickAxis(j, 21 + k, c.rotationRate[k]);
            }
            // Attitude follows the three-part vectors and takes axes 24 to 27.
            for (int k = 0; k < 4; ++k)
                PlayerSetJoystickAxis(j, 24 + k, c.attitude[k]);
        }
        // Pause is reported as button 0 and cleared below, so it lasts for one poll. Only the
        // first four controllers have a slot; later ones report it as not pressed.
        const bool paused = i < 4 && s_Poll.paused[i];
        ReportAggregatedJoystickButton(j, 0, paused);
        if (i < 4)
            s_Poll.paused[i] = false;
    }
    // A key is down if any controller held that button. The loop also runs with no controllers,
    // which releases keys left down when the last one disconnects.
    for (int k = 0; k < BTN_COUNT; ++k)
        PlayerSetKeyState(s_Poll.buttonKeys[k], s_Poll.pressed[k]);
}

// ---------------------------------------------------------------- location

namespace
{
    // Both start at 0, become 2 when data arrives and 3 on failure.
    int s_LocationStatus = 0;
    int s_HeadingStatus = 0;
    LocationInfo s_Location;
    HeadingInfo s_Heading;
}

void LocationServiceDelegate::DidUpdateLocations(const std::vector<LocationInfo>& locations)
{
    s_LocationStatus = 2;
    // The last entry is the one kept. An empty list still sets the status to 2 but leaves the
    // previous location in place.
    if (!locations.empty())
        s_Location = locations.back();
}

void LocationServiceDelegate::DidUpdateHeading(const HeadingInfo& heading)
{
    s_HeadingStatus = 2;
    const int o = GetAppContentOrientation();
    s_Heading = heading;
    OrientSensorXY(o, s_Heading.raw[0], s_Heading.raw[1]);
    const float d = o == 2 ? -180.0f : o == 3 ? -270.0f : o == 4 ? -90.0f : 0.0f;
    // Adding 360 before the offset keeps ordinary headings from going negative in fmod. At
    // orientation 3 a heading of 30 becomes 30 + 360 - 270 = 120; at orientation 2, 90 becomes
    // 270.
    s_Heading.magneticHeading = std::fmod(heading.magneticHeading + 360.0f + d, 360.0f);
    s_Heading.trueHeading = std::fmod(heading.trueHeading + 360.0f + d, 360.0f);
}

// One failure marks both services as failed, while the last location and heading remain readable.
void LocationServiceDelegate::DidFailWithError()
{
    s_LocationStatus = 3;
    s_HeadingStatus = 3;
}

int LocationServiceDelegate::LocationStatus() { return s_LocationStatus; }
int LocationServiceDelegate::HeadingStatus() { return s_HeadingStatus; }
// Returns a reference to the stored value, so a later update or Reset shows through it; copy it to
// keep a fixed reading.
const LocationInfo& LocationServiceDelegate::LastLocation() { return s_Location; }
const HeadingInfo& LocationServiceDelegate::LastHeading() { return s_Heading; }

void LocationServiceDelegate::Reset()
{
    s_LocationStatus = s_HeadingStatus = 0;
    s_Location = LocationInfo();
    s_Heading = HeadingInfo();
}

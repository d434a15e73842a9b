#pragma once
// The shell's inputs other than touch: game controllers polled once a frame
// into joystick axes and buttons (and a hardware keyboard's keys into the key
// state), the motion manager's accelerometer samples
// and the per-frame gyroscope and device-motion values, all turned into the
// frame of the interface orientation; and the location delegate's records.
#include <vector>

enum { BTN_COUNT = 17 };

void StartMotionSensors();
void StopMotionSensors();
void PollMotionSensors();
void PollGameControllers();
void ReportAggregatedJoystickButton(int joystick, int button, bool pressed);
bool IsGyroAvailable();
bool IsHeadingAvailable();
// The build's gyroscope and device-motion switch; off in this program.
void SetGyroscopeFeatureEnabled(bool enabled);
// Forgets the controller look-ups and pause flags (tests).
void ResetGameControllerPoll();

// (x, y) in the frame of content orientation o (1..4).
void OrientSensorXY(int orientation, float& x, float& y);
// The attitude q as q × r, r the rotation of content orientation o.
void OrientAttitude(int orientation, const float q[4], float out[4]);

struct LocationInfo
{
    double timestamp = 0;   // seconds since 1970
    float latitude = 0, longitude = 0, altitude = 0, horizontalAccuracy = 0, verticalAccuracy = 0;
};
struct HeadingInfo
{
    float magneticHeading = 0, trueHeading = 0;
    float raw[3] = {0, 0, 0};
    double timestamp = 0;
};

// Location statuses: 0 stopped, 2 running, 3 failed. This platform has no
// location service; a location manager that uses the delegate feeds it.
class LocationServiceDelegate
{
public:
    static void DidUpdateLocations(const std::vector<LocationInfo>& locations);
    static void DidUpdateHeading(const HeadingInfo& heading);   // raw values and headings as the platform reports them
    static bool ShouldDisplayHeadingCalibration() { return false; }
    static void DidFailWithError();

    static int LocationStatus();
    static int HeadingStatus();
    static const LocationInfo& LastLocation();
    static const HeadingInfo& LastHeading();
    static void Reset();
};

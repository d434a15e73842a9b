/*
 * Drives the input side of the player from simulated hardware: game controllers and hardware keys
 * through a per-frame poll, then orientation maths, headings and accelerometer samples. The
 * controller tests set a simulated state, call Poll, and read the result from an InputManager that
 * the fixture installs as the global one. Accelerometer samples are queued, delivered on a sensor
 * thread and collected in a per-frame list, so a test waits for delivery before it reads. Much of
 * the state is process-wide, which is why tests save, reset and restore services around their
 * work.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "Classes/Tests/ShellFixture.h"
#include "Classes/iPhone_Sensors/iPhone_Sensors.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Shell/GameControllers.h"
#include "Platform/Shell/HardwareKeys.h"
#include "Platform/Shell/Motion.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Settings/InputManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/SensorInput.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Player/TouchInput.h"

namespace
{
    // Gives each test its own InputManager behind the global manager slot, and a key-state entry
    // that leads the poll's reports back to it. Controllers and poll state are cleared on both
    // sides of a test because they outlive the fixture.
    class ControllerPollTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeLoadingModuleClasses();
            input = CreateObjectFromCode<InputManager>();
            SetManager(kInputManager, input);
            // Copied before setKeyState is replaced, so that TearDown can put back the whole
            // table.
            saved = GetShellEngineEntries();
            GetShellEngineEntries().setKeyState = [](int code, bool pressed) { GetInputManager().SetKeyState(code, pressed); };
            pal::GameControllers::DisconnectAll();
            ResetGameControllerPoll();
        }
        void TearDown() override
        {
            pal::GameControllers::DisconnectAll();
            ResetGameControllerPoll();
            GetShellEngineEntries() = saved;
            // The slot is emptied before the object goes, so the global lookup is not left with a
            // destroyed manager.
            SetManager(kInputManager, nullptr);
            DestroyObject(input);
        }
        // One frame of input. The reset comes first so that the down and up edges of the previous
        // frame are gone: a key pressed once answers GetKeyDown after one Poll and no longer after
        // the next.
        void Poll()
        {
            input->ResetInputAfterFrame();
            PollGameControllers();
        }
        InputManager* input = nullptr;
        ShellEngineEntries saved;
    };

    int Key(const char* name) { return KeyNameToCode(name); }
}

TEST_F(ControllerPollTest, ButtonsAxesAndPauseOfTheExtendedProfile)
{
    // Without controllers only the aggregated buttons are written (released).
    input->SetKeyState(Key("joystick button 14"), true);
    Poll();
    EXPECT_FALSE(input->GetKey(Key("joystick button 14")));

    const int pad = pal::GameControllers::ConnectSimulated(pal::ControllerState::kExtendedProfile);
    // A reference into the simulated pad: the writes below change what the next Poll reads, and no
    // further call is needed to submit them.
    pal::ControllerState& s = *pal::GameControllers::SimulatedState(pad);
    s.a = {true, 1.0f};
    s.leftThumbX = 0.25f;
    s.leftThumbY = 0.5f;
    s.rightTrigger = {false, 0.3f};
    Poll();
    EXPECT_TRUE(input->GetKey(Key("joystick 1 button 14")));
    EXPECT_TRUE(input->GetKey(Key("joystick button 14")));
    EXPECT_EQ(input->GetJoystickAxis(1, 14), 1.0f);
    EXPECT_EQ(input->GetJoystickAxis(1, 0), 0.25f);
    // The vertical axis is turned over: a thumb stick at 0.5 reads -0.5.
    EXPECT_EQ(input->GetJoystickAxis(1, 1), -0.5f);
    EXPECT_EQ(input->GetJoystickAxis(1, 11), 1.0f);   // analog value, not pressed
    EXPECT_FALSE(input->GetKey(Key("joystick 1 button 11")));
    input->ProcessInput();
    EXPECT_TRUE(input->GetButton("Fire1") == false);   // "Fire1" is joystick button 0
    EXPECT_TRUE(pal::GameControllers::HasPauseHandler(pad));

    s.a = {false, 0.0f};
    Poll();
    // The release shows as an edge for this frame, and the analog axis of the same button falls
    // back to 0 with it.
    EXPECT_TRUE(input->GetKeyUp(Key("joystick 1 button 14")));
    EXPECT_EQ(input->GetJoystickAxis(1, 14), 0.0f);

    // Pause: once between polls reports button 0 pressed for one poll; twice cancels out.
    pal::GameControllers::PressPause(pad);
    Poll();
    EXPECT_TRUE(input->GetKeyDown(Key("joystick 1 button 0")));
    EXPECT_TRUE(input->GetKey(Key("joystick button 0")));
    Poll();
    EXPECT_FALSE(input->GetKey(Key("joystick 1 button 0")));
    pal::GameControllers::PressPause(pad);
    pal::GameControllers::PressPause(pad);
    Poll();
    EXPECT_FALSE(input->GetKey(Key("joystick 1 button 0")));
}

// A hardware keyboard's keys reach the key state at the next poll, each change
// in its order: down for the frame it went down, held until it is released.
TEST_F(ControllerPollTest, HardwareKeysGoDownInTheirFrameAndStayHeldUntilReleased)
{
    const int right = Key("right");
    pal::HardwareKeys::Set(right, true);
    EXPECT_FALSE(input->GetKey(right)) << "not before the poll";
    Poll();
    EXPECT_TRUE(input->GetKeyDown(right));
    Poll();
    EXPECT_FALSE(input->GetKeyDown(right));
    EXPECT_TRUE(input->GetKey(right)) << "held";
    pal::HardwareKeys::Set(right, false);
    Poll();
    EXPECT_FALSE(input->GetKey(right));
    // The polls above have already drained the queue, so a change is not replayed in a later
    // frame.
    EXPECT_TRUE(pal::HardwareKeys::TakeChanges().empty()) << "each change taken once";
}

TEST_F(ControllerPollTest, PauseFollowsTheControllerWhenAnEarlierOneGoes)
{
    // Two window devices get their pause handlers at the first poll; the first
    // then goes, so the second is controller 0 and joystick 1 when it pauses.
    int first = 0, second = 0;
    pal::GameControllers::SetBackendSupport(true);
    pal::GameControllers::AddDevice(&first);
    pal::GameControllers::AddDevice(&second);
    Poll();
    pal::GameControllers::RemoveDevice(&first);
    // No poll runs between the removal and this press. The pause therefore has to be matched to
    // the device itself, since its position has moved from the second to the first since the
    // handlers were attached.
    pal::GameControllers::PressPauseOfDevice(&second);
    Poll();
    pal::GameControllers::SetBackendSupport(false);
    EXPECT_TRUE(input->GetKeyDown(Key("joystick 1 button 0")));
    EXPECT_TRUE(input->GetKey(Key("joystick button 0")));
    Poll();
    EXPECT_FALSE(input->GetKey(Key("joystick 1 button 0")));
}

TEST_F(ControllerPollTest, StandardProfileAndMotionAxes)
{
    // This pad stays neutral. It takes joystick 1, so the standard pad below is joystick 2, and it
    // gives the aggregate slot a second pad to compare with.
    pal::GameControllers::ConnectSimulated(pal::ControllerState::kExtendedProfile);
    const int pad = pal::GameControllers::ConnectSimulated(pal::ControllerState::kStandardProfile);
    pal::ControllerState& s = *pal::GameControllers::SimulatedState(pad);
    // In this profile the direction pad feeds axes 0 and 1. The vertical one is negated here too,
    // so up (1) reads -1.
    s.dpadX = -1.0f;
    s.dpadY = 1.0f;
    s.rightTrigger = {true, 1.0f};   // no triggers in this profile
    s.hasMotion = true;
    s.gravity[0] = 0.5f;
    s.attitude[3] = 0.75f;
    Poll();
    EXPECT_EQ(input->GetJoystickAxis(2, 0), -1.0f);
    EXPECT_EQ(input->GetJoystickAxis(2, 1), -1.0f);
    EXPECT_FALSE(input->GetKey(Key("joystick 2 button 11")));
    // Motion values share the axis array with the sticks: the first gravity component is read at
    // axis 15 and the last attitude component at axis 27.
    EXPECT_EQ(input->GetJoystickAxis(2, 15), 0.5f);
    EXPECT_EQ(input->GetJoystickAxis(2, 27), 0.75f);
    // The aggregate slot takes the largest magnitude over both pads.
    input->ProcessInput();
    // Joystick 0 is the aggregate. Pad 1 gives 0 and pad 2 gives -1; the comparison is by
    // magnitude but the sign is kept, so the result is -1 and not 0.
    EXPECT_EQ(input->GetJoystickAxis(0, 0), -1.0f);

    // Joystick numbers past 11 have no key names: only the aggregated button changes.
    ReportAggregatedJoystickButton(12, 3, true);
    // Releases the aggregated buttons 0 to 16, so the press reported just above is not left behind
    // in the key state.
    for (int k = 0; k < 17; ++k)
        PlayerSetKeyState(KeyNameToCode(("joystick button " + std::to_string(k)).c_str()), false);
    // Buttons run from 0 to 16, so 17 is the first index refused.
    EXPECT_THROW(ReportAggregatedJoystickButton(1, 17, true), pal::AssertionFailure);
}

TEST(SensorOrientation, AxesAndAttitudeFollowTheContentOrientation)
{
    // Each row gives the orientation and what (0.5, 0.25) must become. Orientation 2 negates both
    // values, 3 gives (-y, x) = (-0.25, 0.5), and 4 gives (y, -x) = (0.25, -0.5). Orientation 0
    // leaves the values alone, just as 1 does.
    const struct { int o; float x, y; } kCases[] = {{1, 0.5f, 0.25f}, {2, -0.5f, -0.25f}, {3, -0.25f, 0.5f}, {4, 0.25f, -0.5f}, {0, 0.5f, 0.25f}};
    for (const auto& c : kCases)
    {
        float x = 0.5f, y = 0.25f;
        OrientSensorXY(c.o, x, y);
        EXPECT_EQ(x, c.x) << c.o;
        EXPECT_EQ(y, c.y) << c.o;
    }
    // Flat and tilted in landscape left: (0.5, 0, -0.87) reads (0, 0.5, -0.87).
    float x = 0.5f, y = 0.0f;
    OrientSensorXY(3, x, y);
    // Negative and positive zero compare equal, so this accepts either sign.
    EXPECT_EQ(x, -0.0f);
    EXPECT_EQ(y, 0.5f);

    // Quaternions are stored as x, y, z, w. Starting from the identity, the output is the
    // orientation's own rotation: 0.7071 and -0.7071 in z and w for 3, and a half turn about z for
    // 2.
    const float identity[4] = {0, 0, 0, 1};
    float q[4];
    OrientAttitude(3, identity, q);
    EXPECT_FLOAT_EQ(q[2], 0.7071068f);
    EXPECT_FLOAT_EQ(q[3], -0.7071068f);
    OrientAttitude(2, identity, q);
    EXPECT_FLOAT_EQ(q[2], 1.0f);
    EXPECT_FLOAT_EQ(q[3], 0.0f);
    // A quarter turn about z, then the landscape-right rotation: the Hamilton product.
    const float quarter[4] = {0, 0, 0.7071068f, 0.7071068f};
    OrientAttitude(4, quarter, q);
    // Both turns are about z, so only z and w take part. With -0.7071 for both in the
    // landscape-right rotation, z = 0.7071 * -0.7071 + 0.7071 * -0.7071 = -1 and w = 0.7071 *
    // -0.7071 - 0.7071 * -0.7071 = 0. The rounded constants call for a tolerance.
    EXPECT_NEAR(q[2], -1.0f, 1e-6f);
    EXPECT_NEAR(q[3], 0.0f, 1e-6f);
}

TEST(SensorOrientation, HeadingsTurnWithTheInterface)
{
    // The delegate keeps its state in statics, so it is reset before and after the test.
    LocationServiceDelegate::Reset();
    HeadingInfo h;
    h.magneticHeading = 10.0f;
    h.trueHeading = 350.0f;
    LocationServiceDelegate::DidUpdateHeading(h);   // no interface: orientation 0
    EXPECT_FLOAT_EQ(LocationServiceDelegate::LastHeading().magneticHeading, 10.0f);
    EXPECT_FLOAT_EQ(LocationServiceDelegate::LastHeading().trueHeading, 350.0f);
    // The status is 2 once a value has arrived. The failure further down moves both the location
    // and the heading status to 3.
    EXPECT_EQ(LocationServiceDelegate::HeadingStatus(), 2);
    LocationServiceDelegate::DidUpdateLocations({LocationInfo{1.0, 48.0f, 11.0f, 500.0f, 10.0f, 5.0f}});
    EXPECT_EQ(LocationServiceDelegate::LocationStatus(), 2);
    LocationServiceDelegate::DidFailWithError();
    EXPECT_EQ(LocationServiceDelegate::LocationStatus(), 3);
    EXPECT_EQ(LocationServiceDelegate::HeadingStatus(), 3);
    // A failure changes the status but keeps the last location that was received.
    EXPECT_FLOAT_EQ(LocationServiceDelegate::LastLocation().latitude, 48.0f);
    EXPECT_FALSE(LocationServiceDelegate::ShouldDisplayHeadingCalibration());
    EXPECT_FALSE(IsHeadingAvailable());
    LocationServiceDelegate::Reset();
}

TEST(MotionSensors, SamplesArriveOnTheSensorThreadIntoTheFramesList)
{
    PlayerEngineServices saved = GetPlayerEngineServices();
    GetPlayerEngineServices().accelerometerFrequency = [] { return 60; };
    pal::SimulatedMotion::Reset();
    InitTouchInput();
    StartMotionSensors();
    pal::SimulatedMotion::QueueAcceleration(0.5, 0.0, -0.87, 10.0);
    pal::SimulatedMotion::QueueAcceleration(0.4, 0.1, -0.9, 10.01);
    // Delivery happens on another thread, so the list may be read only after this wait.
    ASSERT_TRUE(pal::SimulatedMotion::WaitUntilDelivered());
    ASSERT_EQ(GetAccelerationEventCount(), 2);
    AccelerationEvent e;
    ASSERT_TRUE(GetAccelerationEvent(1, e));
    // The time between neighbouring samples: 10.01 - 10.0 = 0.01 seconds.
    EXPECT_NEAR(e.deltaTime, 0.01f, 1e-5f);
    EXPECT_FLOAT_EQ(GetAcceleration().x, 0.4f);

    // The first sample of the next frame starts a new list.
    UpdateTouchStates();
    pal::SimulatedMotion::QueueAcceleration(0.1, 0.2, 0.3, 10.05);
    ASSERT_TRUE(pal::SimulatedMotion::WaitUntilDelivered());
    ASSERT_EQ(GetAccelerationEventCount(), 1);
    ASSERT_TRUE(GetAccelerationEvent(0, e));
    // The list is new but the time base is not: the delta reaches back to the last sample of the
    // previous frame, 10.05 - 10.01 = 0.04.
    EXPECT_NEAR(e.deltaTime, 0.04f, 1e-5f);

    // Without a frequency there are no accelerometer updates at all.
    StopMotionSensors();
    // Changed between a stop and a start, so that the new start finds no frequency.
    GetPlayerEngineServices().accelerometerFrequency = nullptr;
    StartMotionSensors();
    pal::SimulatedMotion::QueueAcceleration(1.0, 1.0, 1.0, 11.0);
    ASSERT_TRUE(pal::SimulatedMotion::WaitUntilDelivered());
    // The queued sample was dropped: the reading is still the 0.1 of the sample before it.
    EXPECT_FLOAT_EQ(GetAcceleration().x, 0.1f);
    StopMotionSensors();
    ShutdownTouchInput();
    EXPECT_EQ(GetAccelerationEventCount(), 0);
    GetPlayerEngineServices() = saved;
}

TEST(MotionSensors, AFrameListsAtMost120Samples)
{
    InitTouchInput();
    // Five samples more than a frame's list can hold.
    for (int i = 0; i < 125; ++i)
        AddAccelerationSample(float(i), 0.0f, 0.0f, 1.0 + i * 0.001);
    EXPECT_EQ(GetAccelerationEventCount(), 120);
    // The current acceleration goes on past the limit: it comes from the last sample, number 124,
    // although the list stopped growing at 120.
    EXPECT_EQ(GetAcceleration().x, 124.0f);
    AccelerationEvent e;
    // Valid indices are 0 to 119; an index at the count returns false.
    EXPECT_FALSE(GetAccelerationEvent(120, e));
    ASSERT_TRUE(GetAccelerationEvent(119, e));
    EXPECT_NEAR(e.deltaTime, 0.001f, 1e-5f);
    ShutdownTouchInput();
}

namespace
{
    using SensorShellTest = shelltest::ShellTest;
}

// The sensor thread tells frames apart and turns samples by the content
// orientation while the main thread advances frames and rotates the view; both
// values cross threads (ThreadSanitizer reports any unsynchronised access).
TEST_F(SensorShellTest, AccelerometerSamplesTurnByTheOrientationTheMainThreadPublished)
{
    GetScreenManager().SetRequestedOrientation(kAutoRotation);
    app->BuildUI();
    app->StartEngine();
    pal::Application::Shared().AdvanceDisplayFrames(1);
    pal::Application::Shared().RotateDevice(3);
    pal::Application::Shared().AdvanceDisplayFrames(1);
    // The expected values below hold for orientation 3 only, so the test ends here if the rotation
    // has not reached the view.
    ASSERT_EQ(app->GetOrvanView()->ContentOrientation(), 3);

    PlayerEngineServices saved = GetPlayerEngineServices();
    GetPlayerEngineServices().accelerometerFrequency = [] { return 60; };
    pal::SimulatedMotion::Reset();
    StartMotionSensors();
    // Publishes the orientation to the sensor thread. It has to run before the sample is queued,
    // or the sample would be turned by an older value.
    PollMotionSensors();
    UpdateTouchStates();
    // Landscape left: (0.5, 0) reads (0, 0.5).
    pal::SimulatedMotion::QueueAcceleration(0.5, 0.0, -0.87, 10.0);
    ASSERT_TRUE(pal::SimulatedMotion::WaitUntilDelivered());
    EXPECT_FLOAT_EQ(GetAcceleration().x, 0.0f);
    EXPECT_FLOAT_EQ(GetAcceleration().y, 0.5f);

    // Samples keep coming while frames pass and the device turns back and forth.
    std::atomic<bool> done{false};
    // The thread borrows done by reference, so it has to be joined before this scope ends. The
    // timestamps rise by one millisecond per sample, starting after the sample at 10.0.
    std::thread sensor([&] {
        for (int i = 0; !done.load(); ++i)
        {
            pal::SimulatedMotion::QueueAcceleration(0.5, 0.0, -0.87, 11.0 + i * 0.001);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    for (int frame = 0; frame < 40; ++frame)
    {
        if (frame % 10 == 0)
        {
            // Turns at frames 0, 10, 20 and 30: to 1 at 0 and 20, to 3 at 10 and 30.
            pal::Application::Shared().RotateDevice(frame % 20 == 0 ? 1 : 3);
            pal::Application::Shared().AdvanceDisplayFrames(1);
        }
        PollMotionSensors();
        UpdateTouchStates();
        // EXPECT and not ASSERT: an ASSERT would return from the test with the thread still
        // joinable, and destroying such a std::thread terminates the process.
        EXPECT_LE(GetAccelerationEventCount(), int(kMaxAccelerationEvents));
    }
    done = true;
    sensor.join();
    // Drains what the thread queued, so that a late sample cannot replace the reading checked
    // below.
    ASSERT_TRUE(pal::SimulatedMotion::WaitUntilDelivered());

    // Portrait again, published by the next poll: samples read as delivered.
    pal::Application::Shared().RotateDevice(1);
    pal::Application::Shared().AdvanceDisplayFrames(1);
    ASSERT_EQ(app->GetOrvanView()->ContentOrientation(), 1);
    PollMotionSensors();
    pal::SimulatedMotion::QueueAcceleration(0.5, 0.25, -0.87, 20.0);
    ASSERT_TRUE(pal::SimulatedMotion::WaitUntilDelivered());
    EXPECT_FLOAT_EQ(GetAcceleration().x, 0.5f);
    EXPECT_FLOAT_EQ(GetAcceleration().y, 0.25f);
    StopMotionSensors();
    GetPlayerEngineServices() = saved;
}

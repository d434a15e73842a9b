/*
 * Runs PlayerLoop with logging functions in its hook slots and services table, and checks which
 * steps run, how often and in what order. Hooks and services append short strings to g_Log, which
 * a test then compares whole or counts by entry. The hooks, the services and the loop state are
 * shared by the whole process, so the fixture resets all three before and after each test. Lambdas
 * placed in the services capture nothing and share their results through file-level or static
 * variables.
 */
#include <gtest/gtest.h>

#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/ScreenManager.h"

#include <string>
#include <vector>

namespace
{
    std::vector<std::string> g_Log;
    // Counts the calls of timeManagerStepFixed. A service returning g_FixedSteps++ < 3 says yes
    // three times and then no, which ends the frame's fixed steps.
    int g_FixedSteps = 0;

    // A plain hook gets no argument, so the slot number is compiled into a function of its own;
    // otherwise the log could not tell the slots apart.
    template <int N>
    void Hook() { g_Log.push_back("h" + std::to_string(N)); }
    void TimeHook(double) { g_Log.push_back("h21"); }
    void DisplayHook43(int i) { g_Log.push_back("h43:" + std::to_string(i)); }
    void DisplayHook44(int i) { g_Log.push_back("h44:" + std::to_string(i)); }

    // The fold calls Set once for each number in the sequence and ignores the results. Slots that
    // need another signature, such as 21 and 43, refuse the plain hook and stay empty unless a
    // test fills them with SetTimeHook or SetDisplayHook.
    template <int... N>
    void SetPlainHooks(std::integer_sequence<int, N...>)
    {
        (GetPlayerLoopHooks().Set(N, &Hook<N>), ...);
    }

    class PlayerLoopTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            g_Log.clear();
            g_FixedSteps = 0;
            GetPlayerLoopHooks().Clear();
            // A default table is enough for a pass to run, so each test sets just the services it
            // looks at.
            GetPlayerLoopServices() = PlayerLoopServices();
            ResetPlayerLoopState();
        }
        void TearDown() override
        {
            GetPlayerLoopHooks().Clear();
            GetPlayerLoopServices() = PlayerLoopServices();
            ResetPlayerLoopState();
        }
        static std::vector<std::string> HooksOnly()
        {
            std::vector<std::string> r;
            for (auto& s : g_Log)
                if (s[0] == 'h')
                    r.push_back(s);
            return r;
        }
    };
}

TEST_F(PlayerLoopTest, HookSlotsAreTypedAndBounded)
{
    PlayerLoopHooks& h = GetPlayerLoopHooks();
    EXPECT_TRUE(h.Set(0, &Hook<0>));
    EXPECT_TRUE(h.Set(48, &Hook<48>));
    // Slots run from 0 to 48, so 49 and -1 are the first numbers outside.
    EXPECT_FALSE(h.Set(49, &Hook<0>));
    EXPECT_FALSE(h.Set(-1, &Hook<0>));
    // Slot 21 takes a function with a double and 43 and 44 one with a display index, so the plain
    // signature is refused there. The typed setters refuse plain slots in the same way.
    EXPECT_FALSE(h.Set(21, &Hook<0>));
    EXPECT_FALSE(h.Set(43, &Hook<0>));
    EXPECT_TRUE(h.SetTimeHook(21, &TimeHook));
    EXPECT_FALSE(h.SetTimeHook(20, &TimeHook));
    EXPECT_TRUE(h.SetDisplayHook(44, &DisplayHook44));
    EXPECT_FALSE(h.SetDisplayHook(42, &DisplayHook44));
    EXPECT_TRUE(h.IsSet(21));
    // The refused SetTimeHook call left slot 20 untouched.
    EXPECT_FALSE(h.IsSet(20));
}

TEST_F(PlayerLoopTest, RunsHooksAndEngineStepsInTheFixedOrder)
{
    SetPlainHooks(std::make_integer_sequence<int, kPlayerLoopHookCount>());
    GetPlayerLoopHooks().SetTimeHook(21, &TimeHook);
    GetPlayerLoopHooks().SetDisplayHook(43, &DisplayHook43);
    GetPlayerLoopHooks().SetDisplayHook(44, &DisplayHook44);
    PlayerLoopServices& s = GetPlayerLoopServices();
    s.timeManagerUpdate = [] { g_Log.push_back("time"); };
    // True on the first call and false on the second: exactly one fixed step in this frame.
    s.timeManagerStepFixed = [] { return g_FixedSteps++ < 1; };
    s.fixedBehaviourUpdate = [] { g_Log.push_back("fixed"); };
    s.behaviourUpdate = [] { g_Log.push_back("update"); };
    s.lateBehaviourUpdate = [] { g_Log.push_back("late"); };
    s.delayedCalls = [](int mode) { g_Log.push_back("delayed" + std::to_string(mode)); };
    s.renderDisplayCameras = [](int i) { g_Log.push_back("cameras" + std::to_string(i)); };
    s.gfxPresentFrame = [] { g_Log.push_back("present"); };
    // A time scale of 0 brings h7 into the list; the batch mode test, which leaves the scale
    // alone, expects no h7.
    s.timeScale = [] { return 0.0f; };

    PlayerLoop(true, nullptr);

    // The digits after "delayed" are the mode passed in, and those after "cameras", "h43:" and
    // "h44:" the display index. The stretch from h9 to h16 belongs to the single fixed step. Mode
    // 2 appears twice, once after h22 and once after h32. A step that is moved, added or dropped
    // in the loop has to be changed here too.
    const std::vector<std::string> expected = {
        "time", "h1", "h0", "h2", "h3", "h4", "h5", "h48", "h6", "h31", "delayed4", "h7", "h8",
        "h9", "h10", "fixed", "h11", "h12", "h13", "h14", "h15", "h16", "delayed1",
        "h17", "h18", "h19", "h21", "update", "h22", "delayed2", "h24", "h25", "h26", "h28", "late", "h45", "h32",
        "delayed2", "h30", "h39", "h40", "h34", "h35", "h36", "h37", "h41", "h42",
        "cameras0", "h43:0", "h44:0", "delayed32", "h46", "present", "h47"};
    EXPECT_EQ(g_Log, expected);
    // The slots nothing sets in this system are never called.
    for (const char* never : {"h20", "h23", "h27", "h29", "h33", "h38"})
        EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), never), 0) << never;
    EXPECT_TRUE(PlayerLoopPresentedOnce());
    EXPECT_FALSE(PlayerLoopIsInside());
}

TEST_F(PlayerLoopTest, ThreeFixedStepsCallTheFirstStepHookOnce)
{
    SetPlainHooks(std::make_integer_sequence<int, kPlayerLoopHookCount>());
    GetPlayerLoopServices().timeManagerStepFixed = [] { return g_FixedSteps++ < 3; };
    PlayerLoop(true, nullptr);
    auto count = [](const char* h) { return std::count(g_Log.begin(), g_Log.end(), h); };
    // h10 runs once in a frame however many fixed steps there are, while the hooks around it run
    // in each of the three.
    EXPECT_EQ(count("h10"), 1);
    for (const char* h : {"h9", "h11", "h12", "h13", "h14", "h15", "h16"})
        EXPECT_EQ(count(h), 3) << h;

    g_Log.clear();
    // 10 < 3 is false on the first call, so no fixed step runs. h10 then stays silent as well: it
    // needs at least one step in the frame.
    g_FixedSteps = 10;   // no fixed step due this frame
    PlayerLoop(true, nullptr);
    EXPECT_EQ(count("h9") + count("h10"), 0);
}

TEST_F(PlayerLoopTest, WithoutRenderingNothingRendersOrPresents)
{
    SetPlainHooks(std::make_integer_sequence<int, kPlayerLoopHookCount>());
    PlayerLoopServices& s = GetPlayerLoopServices();
    s.advanceRendererSceneState = [] { g_Log.push_back("scene"); };
    s.prepareSkinnedMeshes = [] { g_Log.push_back("skin"); };
    s.audioStartPendingSources = [] { g_Log.push_back("audio"); };
    s.gfxPresentFrame = [] { g_Log.push_back("present"); };
    s.renderDisplayCameras = [](int) { g_Log.push_back("cameras"); };
    PlayerLoop(false, nullptr);
    for (const char* skipped : {"scene", "skin", "audio", "present", "cameras", "h34", "h37", "h46"})
        EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), skipped), 0) << skipped;
    // The hooks are gated one by one: h34 and h37 are skipped without rendering, but h35 between
    // them still runs.
    EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), "h35"), 1);
}

TEST_F(PlayerLoopTest, AFrameWithDrawingOffRunsEveryStepButTheCamerasTheOverlaysAndThePresent)
{
    SetPlainHooks(std::make_integer_sequence<int, kPlayerLoopHookCount>());
    GetPlayerLoopHooks().SetDisplayHook(43, &DisplayHook43);
    GetPlayerLoopHooks().SetDisplayHook(44, &DisplayHook44);
    PlayerLoopServices& s = GetPlayerLoopServices();
    s.advanceRendererSceneState = [] { g_Log.push_back("scene"); };
    s.prepareSkinnedMeshes = [] { g_Log.push_back("skin"); };
    s.audioStartPendingSources = [] { g_Log.push_back("audio"); };
    s.delayedCalls = [](int mode) { g_Log.push_back("delayed" + std::to_string(mode)); };
    s.gfxBeginFrame = [] { g_Log.push_back("begin"); };
    s.gfxEndFrame = [] { g_Log.push_back("end"); };
    s.renderDisplayCameras = [](int i) { g_Log.push_back("cameras" + std::to_string(i)); };
    s.gfxPresentFrame = [] { g_Log.push_back("present"); };
    s.guiUndrawnPass = [] { g_Log.push_back("gui"); };

    PlayerLoop(true, nullptr);
    EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), "gui"), 0) << "a drawn frame's GUI runs in its repaint";
    // The drawn frame is the reference: the expected list for the undrawn one is built from it, so
    // this test need not repeat the whole order.
    std::vector<std::string> drawn = g_Log;
    g_Log.clear();
    // Both frames have to start from the same loop state. The reset also clears the presented flag
    // that the drawn frame set, which the check further down relies on.
    ResetPlayerLoopState();
    EXPECT_TRUE(PlayerLoopDraws());
    SetPlayerLoopDraws(false);
    PlayerLoop(true, nullptr);

    std::vector<std::string> expected;
    for (const std::string& step : drawn)
        if (step != "begin" && step != "cameras0" && step != "h43:0" && step != "h44:0" && step != "end" && step != "present")
            expected.push_back(step);
    // Proves that all six drawing steps were in the drawn frame, once each. Without it the filter
    // could remove nothing and the comparison would still look right.
    ASSERT_EQ(drawn.size(), expected.size() + 6);
    // The GUI's undrawn pass where the repaint was, right before the end-of-frame calls.
    expected.insert(std::find(expected.begin(), expected.end(), "delayed32"), "gui");
    // The rest keeps its order, the end-of-frame calls (32, hook 46) included.
    EXPECT_EQ(g_Log, expected);
    EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), "delayed32"), 1);
    EXPECT_FALSE(PlayerLoopPresentedOnce());

    // Drawing comes back for the next frame that asks for it.
    g_Log.clear();
    SetPlayerLoopDraws(true);
    PlayerLoop(true, nullptr);
    EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), "present"), 1);
    ResetPlayerLoopState();
    // Switched off only to show that the reset turns drawing on again, so the setting cannot leak
    // into the next test.
    SetPlayerLoopDraws(false);
    ResetPlayerLoopState();
    EXPECT_TRUE(PlayerLoopDraws());
}

TEST_F(PlayerLoopTest, ReentryIsRefusedWithTheMessageAndTheOuterFrameGoesOn)
{
    GetPlayerLoopServices().behaviourUpdate = [] {
        g_Log.push_back("update");
        // If the inner call were not refused, each pass would start another one from its own
        // update and never end.
        PlayerLoop(true, nullptr);   // a script calling back into the loop
    };
    GetPlayerLoopServices().lateBehaviourUpdate = [] { g_Log.push_back("late"); };
    // Both streams are captured and joined, so the test does not depend on which of them the
    // message goes to.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    PlayerLoop(true, nullptr);
    std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find(kPlayerLoopRecursionError), std::string::npos);
    // One "update" shows that the inner pass ran no scripts; "late" shows that the refusal did not
    // end the outer pass.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"update", "late"}));
    // Pins the text itself, since the search above only compares the output with the same
    // constant.
    EXPECT_STREQ(kPlayerLoopRecursionError,
                 "An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. "
                 "Please contact Customer Support with a sample project so that we can reproduce the problem and troubleshoot it.");
}

TEST_F(PlayerLoopTest, PresentAfterRenderPresentsOnReadyOrBeforeTheFirstDecision)
{
    int presents = 0;
    // The lambda cannot capture the local counter, so it goes through a static pointer. The
    // pointer outlives the counter, but TearDown removes the service that would use it.
    static int* p = nullptr;
    p = &presents;
    GetPlayerLoopServices().gfxPresentFrame = [] { ++*p; };
    PlayerPresentAfterRender(0);   // no decision yet: present
    PlayerPresentAfterRender(0);   // decided before: do not
    PlayerPresentAfterRender(1);
    PlayerPresentAfterRender(2);
    // Only the total is checked. The first call presents and the second does not, so exactly one
    // of the values 1 and 2 presents as well.
    EXPECT_EQ(presents, 2);
}

TEST_F(PlayerLoopTest, LostDeviceSkipsRenderingWithTheWarning)
{
    PlayerLoopServices& s = GetPlayerLoopServices();
    s.gfxIsValidState = [] { return false; };
    // Both the state check and the attempt to handle the invalid state fail, which leads to the
    // skipped frame and its warning.
    s.gfxHandleInvalidState = [] { return false; };
    s.renderDisplayCameras = [](int) { g_Log.push_back("cameras"); };
    s.behaviourUpdate = [] { g_Log.push_back("update"); };
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    PlayerLoop(true, nullptr);
    std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Skipped rendering frame because GfxDevice is in invalid state (device lost)"), std::string::npos);
    // Scripts still get their update while the device is lost; only the cameras are missing.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"update"}));
}

TEST_F(PlayerLoopTest, BatchModeRendersOffscreenCamerasOnlyAndTheObserverRunsTwice)
{
    SetPlainHooks(std::make_integer_sequence<int, kPlayerLoopHookCount>());
    PlayerLoopServices& s = GetPlayerLoopServices();
    s.isBatchMode = [] { return true; };
    s.renderOffscreenCameras = [] { g_Log.push_back("offscreen"); };
    s.renderDisplayCameras = [](int) { g_Log.push_back("cameras"); };
    s.gfxPresentFrame = [] { g_Log.push_back("present"); };
    struct Observer : PlayerLoopFrameObserver
    {
        int calls = 0;
        void OnFrameStep() override { ++calls; }
    } observer;
    PlayerLoop(true, &observer);
    // One pass calls the observer twice, so an observer must not count its calls as frames.
    EXPECT_EQ(observer.calls, 2);
    EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), "offscreen"), 1);
    EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), "cameras"), 0);
    EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), "present"), 0);
    EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), "h46"), 1);   // end-of-frame calls still run
    EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), "h7"), 0);    // time scale 1: no zero-scale hook
}

TEST_F(PlayerLoopTest, ResolutionChangeClearsThePendingFrameFlags)
{
    InitScreenManager();
    GetScreenManager().ReportViewSizeAndOrientation(1136, 640, 3);
    PlayerLoop(true, nullptr);
    EXPECT_TRUE(PlayerLoopPresentedOnce());
    // The request by itself is not what the test looks at: the pass after it ends with both flags
    // false, although the pass before it had set the presented flag.
    GetScreenManager().RequestResolution(568, 320, true, 60);
    PlayerLoop(true, nullptr);
    EXPECT_FALSE(PlayerLoopPresentedOnce());
    EXPECT_FALSE(PlayerLoopFrameBegun());
    // The fixture does not know about the screen manager, so the test that made it has to release
    // it.
    ReleaseScreenManager();
}

// The engine modules as start-up plugs them into the player loop: the time
// manager's steps, the update lists, the delayed calls, plugin messages,
// main-thread jobs and background-worker callbacks, driven by real frames.
#include <gtest/gtest.h>

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Threads/ThreadId.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/MainThreadCallbacks.h"
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/NativeMessages/NativeMessageReceivers.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/Settings/PlayerDataServices.h"
#include "Runtime/Player/Tests/NativeScript.h"
#include "Runtime/Testing/LogCapture.h"

#include <cmath>
#include <thread>

using frametest::g_Calls;
using frametest::Names;

namespace
{
    double g_Now = 0.0;
    double TestClock() { return g_Now; }
    const char* const kTransformOnly[] = {"Transform", nullptr};

    class FrameServices : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeLoadingModuleClasses();
            GetPlayerEngineServices() = PlayerEngineServices();
            GetPlayerLoopServices() = PlayerLoopServices();
            GetPlayerLoopHooks().Clear();
            ResetPlayerLoopState();
            // As engine start-up installs them.
            InstallPlayerDataServices();
            InstallLoadingEngineServices();
            InstallSceneEngineServices();
            InstallCoreEngineServices();
            g_Calls.clear();
            g_Now = 0.0;
            TimeManager::SetRealTimeFunction(&TestClock);
            time = CreateObjectFromCode<TimeManager>();
            SetManager(kTimeManager, time);
            calls = CreateObjectFromCode<DelayedCallManager>();
            SetManager(kDelayedCallManager, calls);
            time->ResetTime(true);
        }
        void TearDown() override
        {
            for (GameObject* go : objects)
                DestroyObjectChecked(go, true);
            SetManager(kDelayedCallManager, nullptr);
            DestroyObject(calls);
            SetManager(kTimeManager, nullptr);
            DestroyObject(time);
            TimeManager::SetRealTimeFunction(nullptr);
            SetNativeScriptMessageSender(nullptr);
            GetPlayerLoopHooks().Clear();
            GetPlayerLoopServices() = PlayerLoopServices();
            GetPlayerEngineServices() = PlayerEngineServices();
            ResetPlayerLoopState();
        }

        GameObject& MakeObject(const char* name)
        {
            objects.push_back(CreateGameObjectWithComponents(name, kTransformOnly));
            return *objects.back();
        }
        // One display-link tick `seconds` after the previous one.
        static void Frame(double seconds)
        {
            g_Now += seconds;
            PlayerLoop(true, nullptr);
        }
        static int Count(unsigned long long pass, const std::string& what)
        {
            int n = 0;
            for (const frametest::Call& c : g_Calls)
                n += c.pass == pass && c.what == what;
            return n;
        }
        static const frametest::Call* Find(unsigned long long pass, const std::string& what)
        {
            for (const frametest::Call& c : g_Calls)
                if (c.pass == pass && c.what == what)
                    return &c;
            return nullptr;
        }

        TimeManager* time = nullptr;
        DelayedCallManager* calls = nullptr;
        std::vector<GameObject*> objects;
    };

    int RecordDelayed(Object*, void* userData)
    {
        frametest::Record(static_cast<const char*>(userData));
        return 0;
    }
}

TEST_F(FrameServices, ScriptsGetFixedUpdatesUpdatesAndLateUpdatesInExecutionOrderAtTheTimeManagersSteps)
{
    // Added in the opposite order of their execution order.
    frametest::AddRecordingScript(MakeObject("Hero"), "Hero", 0);
    frametest::AddRecordingScript(MakeObject("Slime"), "Slime", -100);
    const std::vector<std::string> oneStep = {"Slime.FixedUpdate", "Hero.FixedUpdate", "Slime.Update", "Hero.Update",
                                              "Slime.LateUpdate", "Hero.LateUpdate"};

    // The first frame after a reset does not move time but runs the first fixed step.
    Frame(0.045);
    EXPECT_EQ(Names(1), oneStep);
    EXPECT_EQ(Find(1, "Hero.Update")->time, 0.0);
    EXPECT_TRUE(Find(1, "Hero.FixedUpdate")->inFixedStep);
    EXPECT_FALSE(Find(1, "Hero.Update")->inFixedStep);
    GetPlayerLoopHooks().Set(9, [] { frametest::Record("hook 9"); });
    GetPlayerLoopHooks().Set(10, [] { frametest::Record("hook 10"); });

    // The next frame moves by 0.02, as the first after a pause does (a reset sets both flags);
    // from then on, at time scale 1, frame time is real time from that point and
    // fixed steps of 0.02 catch up with it.
    struct Case { double seconds; int fixedSteps; double frameTime; double delta; };
    for (Case c : {Case{0.045, 1, 0.02, 0.02}, Case{0.045, 2, 0.065, 0.045}, Case{0.045, 2, 0.11, 0.045},
                   Case{0.012, 1, 0.122, 0.012}, Case{0.004, 0, 0.126, 0.004}})
    {
        Frame(c.seconds);
        const unsigned long long pass = PlayerLoopPassCount();
        EXPECT_EQ(Count(pass, "Hero.FixedUpdate"), c.fixedSteps) << pass;
        EXPECT_EQ(Count(pass, "Slime.FixedUpdate"), c.fixedSteps) << pass;
        EXPECT_EQ(Count(pass, "hook 9"), c.fixedSteps) << pass;
        EXPECT_EQ(Count(pass, "hook 10"), c.fixedSteps > 0 ? 1 : 0) << pass;
        ASSERT_NE(Find(pass, "Hero.Update"), nullptr);
        EXPECT_NEAR(Find(pass, "Hero.Update")->time, c.frameTime, 1e-6) << pass;
        EXPECT_NEAR(Find(pass, "Hero.LateUpdate")->deltaTime, c.delta, 1e-6) << pass;
        EXPECT_EQ(Names(pass).back(), "Hero.LateUpdate");
        // Inside a fixed step scripts read the fixed clock; its last step is within one step of the frame.
        const frametest::Call* last = nullptr;
        for (const frametest::Call& call : g_Calls)
            if (call.pass == pass && call.what == "Hero.FixedUpdate")
            {
                EXPECT_TRUE(call.inFixedStep);
                last = &call;
            }
        if (last)
        {
            EXPECT_LE(last->time, c.frameTime + 1e-6);
            EXPECT_GT(last->time, c.frameTime - 0.02);
        }
    }

    // A 5-second stall advances by the maximum allowed timestep (here 0.1), with its fixed steps.
    time->SetMaximumDeltaTime(0.1f);
    const double before = time->GetCurTime();
    Frame(5.0);
    unsigned long long pass = PlayerLoopPassCount();
    EXPECT_NEAR(Find(pass, "Hero.Update")->time - before, 0.1, 1e-6);
    EXPECT_EQ(Count(pass, "Hero.FixedUpdate"), 5);

    // Time scale 0.5 halves what a frame advances.
    time->SetTimeScale(0.5f);
    Frame(0.08);
    pass = PlayerLoopPassCount();
    EXPECT_NEAR(Find(pass, "Hero.Update")->deltaTime, 0.04, 1e-6);
    EXPECT_EQ(Count(pass, "Hero.FixedUpdate"), 2);

    // After a pause the first frame advances by 0.02 × time scale, not by the time that passed.
    GetPlayerEngineServices().timeSetFirstFrameAfterPause();
    Frame(30.0);
    pass = PlayerLoopPassCount();
    EXPECT_NEAR(Find(pass, "Hero.Update")->deltaTime, 0.01, 1e-6);
    Frame(0.02);
    EXPECT_NEAR(Find(PlayerLoopPassCount(), "Hero.Update")->deltaTime, 0.01, 1e-6);

    // Time scale 0: time stands still and no fixed step runs.
    time->SetTimeScale(0.0f);
    Frame(0.5);
    pass = PlayerLoopPassCount();
    EXPECT_EQ(Find(pass, "Hero.Update")->deltaTime, 0.0f);
    EXPECT_EQ(Count(pass, "Hero.FixedUpdate"), 0);
    EXPECT_EQ(time->GetFrameCount(), static_cast<int32_t>(pass));
}

TEST_F(FrameServices, DisabledScriptsAndInactiveObjectsAreNotCalled)
{
    frametest::RecordingScript* hero = frametest::AddRecordingScript(MakeObject("Hero"), "Hero", 0);
    GameObject& batObject = MakeObject("Bat");
    frametest::AddRecordingScript(batObject, "Bat", 0);
    hero->SetEnabled(false);
    batObject.SetActive(false);
    Frame(0.02);
    EXPECT_TRUE(Names(1).empty());
    hero->SetEnabled(true);
    Frame(0.02);
    EXPECT_EQ(Count(2, "Hero.Update"), 1);
    EXPECT_EQ(Count(2, "Bat.Update"), 0);
}

TEST_F(FrameServices, DelayedCallsRunInTheirPassesOfTheFrame)
{
    GameObject& go = MakeObject("Hero");
    frametest::RecordingScript* hero = frametest::AddRecordingScript(go, "Hero", 0);
    const InstanceID id = hero->GetInstanceID();
    static const char* const kNames[] = {"start of frame", "fixed step", "frame", "end of frame"};
    CallDelayed(&RecordDelayed, id, const_cast<char*>(kNames[0]), nullptr, kRunStartupFrame, 0.0f, 0.0f);
    CallDelayed(&RecordDelayed, id, const_cast<char*>(kNames[1]), nullptr, kRunFixedFrameRate, 0.0f, 0.0f);
    CallDelayed(&RecordDelayed, id, const_cast<char*>(kNames[3]), nullptr, kEndOfFrame, 0.0f, 0.0f);
    // A frame call added by a running frame call waits for the second frame pass (after the late updates).
    CallDelayed(
        [](Object* o, void*) {
            frametest::Record("frame");
            CallDelayed(&RecordDelayed, o->GetInstanceID(), const_cast<char*>("frame, added"), nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);
            return 0;
        },
        id, nullptr, nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);
    // Due after 0.1 s of game time.
    CallDelayed(&RecordDelayed, id, const_cast<char*>("later"), nullptr, kRunDynamicFrameRate, 0.1f, 0.0f);

    Frame(0.05);
    EXPECT_EQ(Names(1), (std::vector<std::string>{"start of frame", "Hero.FixedUpdate", "fixed step", "Hero.Update", "frame",
                                                  "Hero.LateUpdate", "frame, added", "end of frame"}));
    Frame(0.045);   // time 0.02
    Frame(0.045);   // time 0.065
    EXPECT_EQ(Count(3, "later"), 0);
    Frame(0.045);   // time 0.11
    EXPECT_EQ(Count(4, "later"), 1);
    EXPECT_EQ(calls->GetCalls().GetCallCount(), 0u);

    // After a completed scene load the after-load calls run.
    CallDelayed(&RecordDelayed, id, const_cast<char*>("after load"), nullptr, kAfterLoadingCompleted, 0.0f, 0.0f);
    PlayerAfterSceneLoad();
    EXPECT_EQ(g_Calls.back().what, "after load");
}

TEST_F(FrameServices, APluginMessageFromAnotherThreadIsDeliveredOnTheMainThreadInTheNextFrame)
{
    frametest::AddRecordingScript(MakeObject("Hero"), "Hero", 0);
    static bool s_OnMainThread = false;
    static std::string s_Argument;
    // The scripting layer's delivery: only "OnReward" has a receiver.
    SetNativeScriptMessageSender([](GameObject& go, const char* method, const NativeMessageArgument& argument) {
        if (std::string(method) != "OnReward")
            return false;
        s_OnMainThread = CurrentThreadIsMainThread();
        s_Argument = argument.text.c_str();
        frametest::Record(std::string(go.GetName()) + "." + method);
        return true;
    });
    // The loop's UpdateManager pass follows the delivery.
    GetUpdateManager();
    Frame(0.02);
    std::thread sender([] {
        SendNativeMessage("Hero", "OnReward", "gold:5");
        SendNativeMessage("Hero", "OnMissing", "");
        SendNativeMessage("Nobody", "OnReward", "");
    });
    sender.join();
    EXPECT_EQ(Count(1, "Hero.OnReward"), 0);
    LogCapture log;
    Frame(0.02);
    EXPECT_EQ(Names(2), (std::vector<std::string>{"Hero.FixedUpdate", "Hero.Update", "Hero.LateUpdate", "Hero.OnReward"}));
    EXPECT_TRUE(s_OnMainThread);
    EXPECT_EQ(s_Argument, "gold:5");
    EXPECT_EQ(log.ConsoleText(), "SendMessage: object Hero does not have receiver for function OnMissing!\n"
                                 "SendMessage: object Nobody not found!\n");
    EXPECT_EQ(GetPendingNativeMessageCount(), 0u);
    Frame(0.02);
    EXPECT_EQ(Count(3, "Hero.OnReward"), 0);
}

TEST_F(FrameServices, WorkerCallbacksRunEarlyAndOneMainThreadJobRunsLateInEachFrame)
{
    frametest::AddRecordingScript(MakeObject("Hero"), "Hero", 0);
    CreateJobSystem();
    JobFence first = ScheduleMainThreadJob([](void*) { frametest::Record("job 1"); }, nullptr);
    JobFence second = ScheduleMainThreadJob([](void*) { frametest::Record("job 2"); }, nullptr);
    std::thread worker([] {
        QueueMainThreadCallback([](void*) {
            frametest::Record(CurrentThreadIsMainThread() ? "callback on main" : "callback elsewhere");
            // Queued while the queue runs: the next frame's.
            QueueMainThreadCallback([](void*) { frametest::Record("callback 2"); }, nullptr);
        }, nullptr);
    });
    worker.join();
    Frame(0.02);
    EXPECT_EQ(Names(1), (std::vector<std::string>{"callback on main", "Hero.FixedUpdate", "Hero.Update", "Hero.LateUpdate", "job 1"}));
    EXPECT_TRUE(IsFenceDone(first));
    EXPECT_FALSE(IsFenceDone(second));
    Frame(0.02);
    EXPECT_EQ(Names(2), (std::vector<std::string>{"callback 2", "Hero.FixedUpdate", "Hero.Update", "Hero.LateUpdate", "job 2"}));
    SyncFence(first);
    SyncFence(second);
    DestroyJobSystem();
}

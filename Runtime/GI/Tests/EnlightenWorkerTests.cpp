// The worker threads: the thread group's start and stop, and the manager with
// the kit's own worker thread and several solving threads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/GI/HLRTManager.h"
#include "Runtime/GI/Tests/GITestScene.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class EnlightenWorker : public gitest::GISceneTest
{
protected:
    void SetUp() override
    {
        GISceneTest::SetUp();
        const char* const components[] = {"Transform", "MeshRenderer", nullptr};
        go = CreateGameObjectWithComponents("gi", components);
    }
    void TearDown() override
    {
        GISceneTest::TearDown();
        DestroyGameObjectHierarchy(*go);
    }
    // A 12 x 12 system (more points than one solving piece) lit by its renderer's emission.
    void LitSystem(bool threaded, int processors)
    {
        manager->SetWorkerThreaded(threaded);
        manager->SetProcessorCount(processors);
        lightmaps->SetRuntimeCPUUsage(100);
        AddSystem(radiosity, Hash128(2, 1), 12, 0, 16, 2, 2);
        AddRendererToLastSystem(go->QueryComponent<MeshRenderer>()->GetInstanceID(), Hash128(77, 78));
        Load();
        const float colour[4] = {0.8f, 0.4f, 0.2f, 1.0f};
        ASSERT_TRUE(manager->UpdateRendererEmissive(go->QueryComponent<MeshRenderer>(), colour));
    }
    std::vector<uint32_t> Output()
    {
        std::vector<uint32_t> out(144);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                std::memcpy(&out[size_t(y) * 12 + x], OutputTexel(radiosity, x, y), 4);
        return out;
    }
    const Hash128 radiosity = Hash128(1, 1);
    GameObject* go = nullptr;
};

// Threads of this process whose name is that, from /proc.
int ProcessThreadsNamed(const char* name)
{
    int n = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error))
    {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            ++n;
    }
    return n;
}

TEST_F(EnlightenWorker, TheGroupStartsItsThreadsOnceAndStopsThemAtAnyTime)
{
    ASSERT_EQ(ProcessThreadsNamed("EnlightenWorker"), 0);
    LogCapture log;
    HLRTThreadGroup* group = CreateHLRTThreadGroup(3);
    group->Stop();   // never started
    EXPECT_EQ(group->GetRunningThreadCount(), 0);
    group->Start();
    EXPECT_EQ(group->GetThreadCount(), 3);
    group->Start();   // again: the old threads go first
    EXPECT_NE(log.ConsoleText().find("Setting up 3 worker threads for Enlighten.\n"), std::string::npos);
    EXPECT_EQ(group->GetRunningThreadCount(), 3);
    // The process itself holds three workers, none left from the first start (each
    // names itself once running, so wait for the names, then count).
    int named = 0;
    for (int i = 0; i < 2000 && (named = ProcessThreadsNamed("EnlightenWorker")) < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(named, 3);
    group->Stop();
    EXPECT_EQ(group->GetRunningThreadCount(), 0);
    EXPECT_EQ(ProcessThreadsNamed("EnlightenWorker"), 0);
    group->Stop();
    group->Start();
    group->Release();   // stops what runs
}

TEST_F(EnlightenWorker, AOneThreadGroupPrintsOneThreadLineAtBelowNormalPriority)
{
    LogCapture log;
    HLRTThreadGroup* group = CreateHLRTThreadGroup(1);
    group->Start();
    // The line comes from the thread itself once it runs.
    auto lines = [&] {
        const std::string text = log.ConsoleText();
        std::vector<std::string> found;
        for (size_t at = text.find("  Thread -> id: "); at != std::string::npos; at = text.find("  Thread -> id: ", at + 1))
            found.push_back(text.substr(at, text.find('\n', at) - at + 1));
        return found;
    };
    for (int i = 0; i < 2000 && lines().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::vector<std::string> found = lines();
    ASSERT_EQ(found.size(), 1u);
    const std::string& line = found[0];
    const std::string ending = " -> priority: 1 \n";
    ASSERT_GT(line.size(), ending.size());
    EXPECT_EQ(line.substr(line.size() - ending.size()), ending) << line;
    unsigned long id = 0;
    EXPECT_EQ(std::sscanf(line.c_str(), "  Thread -> id: %lx", &id), 1) << line;
    EXPECT_NE(id, 0ul);
    EXPECT_EQ(ProcessThreadsNamed("EnlightenWorker"), 1);
    group->Release();
}

TEST_F(EnlightenWorker, ThreadsSolveWhatOneThreadSolves)
{
    LogCapture log;
    LitSystem(true, 4);
    ASSERT_EQ(manager->GetWorkerThreadCount(), 4);
    // Frames until the kit's worker has solved with the emission and the result is committed.
    for (int i = 0; i < 200 && Output()[143] == 0; ++i)
    {
        Frames(1);
        manager->GetUpdateManager()->FlushCommands();
    }
    Frames(1);
    const float linear[3] = {GIGammaToLinear(0.8f), GIGammaToLinear(0.4f), GIGammaToLinear(0.2f)};
    const std::vector<uint32_t> expected(144, Enlighten::EncodeRGBM(linear));
    EXPECT_EQ(Output(), expected);
}

TEST_F(EnlightenWorker, ABusyWorkerHoldsBackTheFrameWithoutChangingAnything)
{
    LogCapture log;
    LitSystem(true, 2);
    Enlighten::MultithreadCpuUpdateManager& kit = *manager->GetUpdateManager();
    kit.FlushCommands();
    kit.HoldWorker(true);
    // Two solves may be in flight; the frames after them do nothing.
    Frames(5);
    EXPECT_EQ(manager->GetUpdateCount(), 2u);
    const int32_t albedo = manager->GetAlbedoVersion();
    const float colour[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    ASSERT_TRUE(manager->UpdateRendererEmissive(go->QueryComponent<MeshRenderer>(), colour));
    Frames(3);
    EXPECT_EQ(manager->GetAlbedoVersion(), albedo);
    EXPECT_EQ(manager->GetUpdateCount(), 2u);
    kit.HoldWorker(false);
    kit.FlushCommands();
    Frames(1);
    EXPECT_EQ(manager->GetUpdateCount(), 3u);
    EXPECT_EQ(manager->GetAlbedoVersion(), albedo + 1);
}

// On the virtual clock the frame that queues a step commits that step: the worker's pace,
// which a loaded machine changes, never moves the output to a later frame.
TEST_F(EnlightenWorker, OnTheVirtualClockEachFrameCommitsTheStepItQueued)
{
    LogCapture log;
    struct ClockBack
    {
        bool was = pal::IsVirtualClock();
        ~ClockBack() { pal::SetVirtualClock(was); }
    } clockBack;
    pal::SetVirtualClock(true);
    LitSystem(true, 4);
    Enlighten::MultithreadCpuUpdateManager& kit = *manager->GetUpdateManager();
    ASSERT_TRUE(kit.IsLockstep());
    const float linear[3] = {GIGammaToLinear(0.8f), GIGammaToLinear(0.4f), GIGammaToLinear(0.2f)};
    const std::vector<uint32_t> lit(144, Enlighten::EncodeRGBM(linear));
    for (int frame = 1; frame <= 3; ++frame)
    {
        Frames(1);
        EXPECT_EQ(kit.GetSolveCount(), manager->GetUpdateCount()) << "frame " << frame;
        EXPECT_FALSE(kit.IsBusy()) << "frame " << frame;
    }
    EXPECT_EQ(Output(), lit);
}
} // namespace

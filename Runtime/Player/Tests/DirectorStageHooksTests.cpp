// The director's seven stages as the animation module installs them: where in a player
// loop pass each one evaluates its graphs, against the engine steps around it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopHooks.h"

namespace
{
// Stage nodes and stubbed services append to this one list, so the order of its entries is the
// order of the calls within a pass.
std::vector<std::string> g_StageLog;
int g_FixedStepsLeft = 0;

// A root that notes the stage of its player whenever the stage prepares it.
class StageNode : public Playable
{
public:
    explicit StageNode(int stage) : Playable(kPlayableKindGenericMixer), m_Stage(stage) {}
    bool CanRunOnWorkerThread() const override { return false; }
    void PrepareFrame(const PlayableFrameData&) override { g_StageLog.push_back("stage " + std::to_string(m_Stage)); }

private:
    int m_Stage;
};

class StagePlayer : public DirectorPlayer
{
public:
    explicit StagePlayer(int stage) : DirectorPlayer(kMemBaseObject, kCreateObjectDefault), m_Stage(stage) {}
    ~StagePlayer() override = default;
    // Writes the player's fixed stage into its playback, but only before that playback has
    // started; a null or already started playback is left as it is.
    void ApplyUpdateStage() override
    {
        if (GetPlayback() && !GetPlayback()->started)
            GetPlayback()->updateStage = m_Stage;
    }

private:
    int m_Stage;
};

void Note(const char* what) { g_StageLog.push_back(what); }

struct DirectorStageHooks : ::testing::Test
{
    void SetUp() override
    {
        // The hooks and services are emptied before the module installs its own, and the stubs are
        // assigned after it, so a stub replaces whatever an installer put in the same slot.
        GetPlayerLoopHooks().Clear();
        GetPlayerLoopServices() = PlayerLoopServices();
        ResetPlayerLoopState();
        InstallAnimationEngineServices();
        GetEngineCallbacks().initializeModules.Invoke();
        ASSERT_NE(GetDirectorScheduler(), nullptr);
        PlayerLoopServices& s = GetPlayerLoopServices();
        // The count is tested before it drops: with 1 left the first question answers true and the
        // second false, leaving -1, so a later pass gets no fixed step either.
        s.timeManagerStepFixed = [] { return g_FixedStepsLeft-- > 0; };
        s.fixedBehaviourUpdate = [] { Note("fixed update"); };
        s.delayedCalls = [](int mode) { Note(("delayed " + std::to_string(mode)).c_str()); };
        s.behaviourUpdate = [] { Note("update"); };
        s.lateBehaviourUpdate = [] { Note("late update"); };
        s.prepareSkinnedMeshes = [] { Note("skinned meshes"); };
        s.deliverPluginMessages = [] { Note("plugin messages"); };
        s.executeOneMainThreadJob = [] { Note("main thread job"); };
    }
    void TearDown() override
    {
        // The scheduler is still used for stage 2 and for draining its queues, so the players are
        // deleted after that and cleanupModules runs last.
        for (StagePlayer* p : players)
            p->Stop();
        GetDirectorScheduler()->RunStage(2);
        for (Playable* root : roots)
            DestroyPlayable(root);
        GetDirectorScheduler()->DrainQueues();
        for (StagePlayer* p : players)
            delete p;
        GetEngineCallbacks().cleanupModules.Invoke();
        GetPlayerLoopHooks().Clear();
        GetPlayerLoopServices() = PlayerLoopServices();
        ResetPlayerLoopState();
    }
    std::vector<StagePlayer*> players;
    std::vector<Playable*> roots;
};
} // namespace

TEST_F(DirectorStageHooks, EachStageEvaluatesItsGraphsAtItsPointOfThePass)
{
    // Each stage gets its own player and root, so a stage that ran twice, or in the wrong place,
    // shows up under its own number.
    for (int stage = 0; stage < 7; ++stage)
    {
        players.push_back(new StagePlayer(stage));
        roots.push_back(new StageNode(stage));
        players.back()->Play(roots.back(), nullptr);
    }
    // Binding prepares each graph once; then one pass with one fixed step.
    g_StageLog.clear();
    g_FixedStepsLeft = 1;
    PlayerLoop(true, nullptr);
    std::vector<std::string> seen;
    // The delayed passes 4 and 32 are filtered out, so this test does not pin where they fall;
    // modes 1 and 2 stay as landmarks between the stages.
    for (const std::string& s : g_StageLog)
        if (s != "delayed 4" && s != "delayed 32")
            seen.push_back(s);
    // Mode 2 appears twice, once between stages 2 and 3 and once after stage 5, so a stage that
    // moved across either pass breaks the comparison.
    const std::vector<std::string> expected = {"fixed update", "stage 0", "stage 1", "delayed 1", "update", "stage 2", "delayed 2", "stage 3",
                                               "stage 4", "late update", "stage 5", "delayed 2", "skinned meshes", "plugin messages",
                                               "stage 6", "main thread job"};
    EXPECT_EQ(seen, expected);

    // Without a fixed step stages 0 and 1 do not run; without rendering, stage 6 does not.
    g_StageLog.clear();
    PlayerLoop(false, nullptr);
    std::vector<std::string> stages;
    // rfind with position 0 can match only at the very start, which makes it a prefix test; the
    // service notes are dropped.
    for (const std::string& s : g_StageLog)
        if (s.rfind("stage ", 0) == 0)
            stages.push_back(s);
    EXPECT_EQ(stages, (std::vector<std::string>{"stage 2", "stage 3", "stage 4", "stage 5"}));
}

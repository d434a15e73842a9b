// Static script methods marked to run at the first scene's load: which loads run
// them, in which order, and what is skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Loading/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Testing/LogCapture.h"

using namespace OrvanEngine;

namespace
{
// The names of the methods that ran, in call order. It is shared by all tests here, so it is
// cleared before each load whose result is compared.
std::vector<std::string> g_Ran;

struct Boot : ScriptObject
{
    static void EngineBefore() { g_Ran.push_back("EngineBefore"); }
    static void EngineAfter() { g_Ran.push_back("EngineAfter"); }
    static void GameBefore() { g_Ran.push_back("GameBefore"); }
    static void GameAfter() { g_Ran.push_back("GameAfter"); }
    // Notes its name before raising, so the list shows that it was reached even though it fails.
    static void Throws()
    {
        g_Ran.push_back("Throws");
        RaiseInvalidOperationException("boot failed");
    }
};
// Grows the list that is running (its storage moves).
struct Grower : ScriptObject
{
    static inline RuntimeInitializeOnLoadManager* s_Target = nullptr;
    static void Grow()
    {
        g_Ran.push_back("Grow");
        // Adds 100 entries with index 2 to the list being run. The growth moves the storage, so a
        // loop still reading the old storage would touch freed memory.
        s_Target->m_BeforeMethodExecutionOrders.insert(s_Target->m_BeforeMethodExecutionOrders.end(), 100, 2);
    }
};
// Registers no methods; GameAfter is reached through its base Boot.
struct LateBoot : Boot
{
};

void RegisterRunOnLoadClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    ScriptImageBuilder img = RegisterScriptImage("RunOnLoadTest.dll");
    img.Class<Boot>("Game", "Boot")
        .StaticMethod("EngineBefore", &Boot::EngineBefore)
        .StaticMethod("EngineAfter", &Boot::EngineAfter)
        .StaticMethod("GameBefore", &Boot::GameBefore)
        .StaticMethod("GameAfter", &Boot::GameAfter)
        .StaticMethod("Throws", &Boot::Throws);
    img.Class<LateBoot>("Game", "LateBoot").Base<Boot>();
    img.Class<Grower>("Game", "Grower").StaticMethod("Grow", &Grower::Grow);
}

struct RunOnLoad : ::testing::Test
{
    RuntimeInitializeOnLoadManager* manager = nullptr;

    void SetUp() override
    {
        InitializeScriptingModuleClasses();
        RegisterRunOnLoadClasses();
        // The callbacks outlive a single test. Without this check each SetUp would add the
        // handlers again and the methods would run several times per load.
        if (!GetEngineCallbacks().sceneLoaded.IsRegistered(&RuntimeInitializeOnLoadManager::RunAfterSceneAwakeMethods))
            RuntimeInitializeOnLoadManager::InitializeClass();
        manager = static_cast<RuntimeInitializeOnLoadManager*>(CreateObjectFromCode(ClassID(RuntimeInitializeOnLoadManager)));
        manager->m_AssemblyNames = {"RunOnLoadTest.dll"};
        manager->m_NamespaceNames = {"Game", "Nowhere"};
        // Each entry holds an assembly index, a namespace index and a class name. {0, 1, "Boot"}
        // therefore means Nowhere.Boot, which is not registered, and "Gone" exists in no
        // namespace.
        manager->m_ClassInfos = {{0, 0, "Boot"}, {0, 0, "LateBoot"}, {0, 1, "Boot"}, {0, 0, "Gone"}};
        // Methods 0-4 on Boot; 5 through the base of LateBoot; 6 a missing method;
        // 7 a class in another namespace; 8 a class that does not exist.
        manager->m_ClassMethodInfos = {{0, "EngineBefore"}, {0, "EngineAfter"}, {0, "GameBefore"}, {0, "GameAfter"}, {0, "Throws"},
                                       {1, "GameAfter"},    {0, "Missing"},     {2, "GameBefore"}, {3, "GameBefore"}};
        manager->m_BeforeOrvanMethodExecutionOrders = {0};
        manager->m_AfterOrvanMethodExecutionOrders = {1};
        // Indices into the method list. 6, 7 and 8 lead to a missing method or class and 42 lies
        // past the nine entries, so all four are skipped. Only 4 (Throws) and 2 (GameBefore) run,
        // in that order.
        manager->m_BeforeMethodExecutionOrders = {6, 7, 4, 8, 2, 42};
        manager->m_AfterMethodExecutionOrders = {3, 5};
        SetManager(kRuntimeInitializeOnLoadManager, manager);
        g_Ran.clear();
    }
    void TearDown() override
    {
        // The slot is emptied before the manager is destroyed, since the handlers stay registered
        // and would otherwise find a dead object.
        SetManager(kRuntimeInitializeOnLoadManager, nullptr);
        DestroyObject(manager);
    }
    static void Load(int mode)
    {
        // Mimics one scene load: the callback before awake comes first, then the one after it,
        // both with the same mode.
        GetEngineCallbacks().sceneLoadedBeforeAwake.Invoke(0, mode);
        GetEngineCallbacks().sceneLoaded.Invoke(0, mode);
    }
};

using Lines = std::vector<std::string>;

TEST_F(RunOnLoad, OnlyTheFirstSceneLoadAndModeFourRunTheListsBeforeThenAfterEngineFirst)
{
    struct Case
    {
        int mode;
        Lines ran;
    };
    // Engine lists run ahead of the game lists in both halves. GameAfter appears twice because
    // entries 3 and 5 both lead to it, once directly and once through LateBoot.
    const Lines all = {"EngineBefore", "Throws", "GameBefore", "EngineAfter", "GameAfter", "GameAfter"};
    const Case cases[] = {{0, {}}, {1, {}}, {2, all}, {3, {}}, {4, all}};
    for (const Case& c : cases)
    {
        LogCapture log;
        g_Ran.clear();
        Load(c.mode);
        EXPECT_EQ(g_Ran, c.ran) << "mode " << c.mode;
        // The raising method is logged and the list goes on; misses are silent.
        EXPECT_EQ(log.Count(), c.ran.empty() ? 0u : 1u) << "mode " << c.mode;
    }
}

TEST_F(RunOnLoad, AMethodThatChangesTheManagerDoesNotDisturbTheRunningList)
{
    Grower::s_Target = manager;
    manager->m_ClassInfos.push_back({0, 0, "Grower"});
    // Four classes were already listed, so Grower has index 4; nine methods were listed, so Grow
    // becomes index 9, which the order list below uses.
    manager->m_ClassMethodInfos.push_back({4, "Grow"});
    manager->m_BeforeOrvanMethodExecutionOrders.clear();
    manager->m_BeforeMethodExecutionOrders = {9, 2};
    GetEngineCallbacks().sceneLoadedBeforeAwake.Invoke(0, 2);
    // Only the two entries present at the start ran. The 100 added ones are in the manager's list
    // (2 + 100 = 102) but do not join the pass under way.
    EXPECT_EQ(g_Ran, (Lines{"Grow", "GameBefore"}));
    EXPECT_EQ(manager->m_BeforeMethodExecutionOrders.size(), 102u);

    // Without a manager nothing runs.
    SetManager(kRuntimeInitializeOnLoadManager, nullptr);
    g_Ran.clear();
    // The handlers are still registered and do get called; with the slot empty they have no lists
    // to run.
    Load(2);
    EXPECT_TRUE(g_Ran.empty());
}
} // namespace

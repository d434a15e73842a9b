/*
 * Checks the table of initialise and clean-up functions, the object holders that register with it,
 * and the callback lists run by the module start. Most callbacks append to one shared list of
 * strings, which a test clears before the part it measures, so an expected vector states both who
 * ran and in what order. Tables and callback records are locals of each test, so no test sees the
 * entries of another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Core/Utilities/StaticLifecycleCallbacks.h"

namespace
{
    std::vector<std::string> s_Calls;
    // The table InitThatRegisters adds to; the test that uses it points this at its own local
    // table.
    StaticInitCleanupTable* s_Table = nullptr;

    void Init(void* ctx) { s_Calls.push_back("init" + std::to_string(reinterpret_cast<intptr_t>(ctx))); }
    void Cleanup(void* ctx) { s_Calls.push_back("cleanup" + std::to_string(reinterpret_cast<intptr_t>(ctx))); }
    // Packs a number into the context pointer. It is not dereferenced, only turned back into the
    // number for the log text.
    void* Ctx(intptr_t n) { return reinterpret_cast<void*>(n); }

    void InitThatRegisters(void* ctx)
    {
        Init(ctx);
        // Runs while the table is being walked, so the table gains an entry in the middle of a
        // pass.
        s_Table->Register(&Init, nullptr, -100, Ctx(99));
    }

    // Separate counts, not one live count, so that an object made twice and destroyed twice
    // differs from one never made. They are static, so a test zeroes them before use.
    struct Counted
    {
        static int constructed;
        static int destroyed;
        Counted() { ++constructed; }
        ~Counted() { ++destroyed; }
    };
    int Counted::constructed = 0;
    int Counted::destroyed = 0;
}

TEST(StaticInitCleanupTable, RunsInitsAscendingAndCleanupsInReverseTableOrder)
{
    StaticInitCleanupTable table;
    s_Calls.clear();
    // Registered as 5, 0, 4, 3 with the context equal to the order, so the log shows the sorting
    // directly.
    table.Register(&Init, &Cleanup, 5, Ctx(5));
    table.Register(&Init, &Cleanup, 0, Ctx(0));
    table.Register(nullptr, &Cleanup, 4, Ctx(4));     // no init: clean-up still runs
    table.Register(&Init, &Cleanup, 3, Ctx(3));
    table.ExecuteInitializers();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"init0", "init3", "init5"}));
    s_Calls.clear();
    table.ExecuteCleanup();
    // Four clean-ups follow three initialisers: order 4 was absent above but takes its sorted
    // place here.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"cleanup5", "cleanup4", "cleanup3", "cleanup0"}));
}

TEST(StaticInitCleanupTable, EntryRegisteredByAnInitRunsInTheSamePassAfterTheSortedOnes)
{
    StaticInitCleanupTable table;
    s_Table = &table;
    s_Calls.clear();
    // Order 1 runs first, so the new entry arrives while order 2 is still waiting.
    table.Register(&InitThatRegisters, nullptr, 1, Ctx(1));
    table.Register(&Init, nullptr, 2, Ctx(2));
    table.ExecuteInitializers();
    // The new entry has the lowest order but lands after the sorted entries, unsorted.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"init1", "init2", "init99"}));
    s_Calls.clear();
    table.ExecuteInitializers();   // initialised entries do not run again
    EXPECT_TRUE(s_Calls.empty());
}

TEST(StaticInitCleanupTable, AStartAfterACleanupRemakesWhatTheCleanupUndid)
{
    StaticInitCleanupTable table;
    s_Calls.clear();
    table.Register(&Init, &Cleanup, 0, Ctx(1));
    table.Register(&Init, nullptr, 1, Ctx(2));   // no clean-up: its work stands
    table.ExecuteInitializers();
    table.ExecuteCleanup();
    s_Calls.clear();
    table.ExecuteInitializers();
    // The clean-up made the first entry pending again. The second has none, still counts as
    // initialised and does not run twice.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"init1"}));

    Counted::constructed = Counted::destroyed = 0;
    // Joins the table after its earlier passes, so the next pass has this object to make.
    StaticObjectHolder<Counted> holder(kMemUtility, 16, "Restarted", nullptr, kStaticObjectCreateOnInit, 0, table);
    table.ExecuteInitializers();
    table.ExecuteCleanup();
    // If the object had survived the clean-up, finding it after the second start would prove
    // nothing.
    ASSERT_FALSE(holder.Exists());
    table.ExecuteInitializers();
    EXPECT_TRUE(holder.Exists()) << "the second start has its object again";
    table.ExecuteCleanup();
    EXPECT_EQ(Counted::constructed, 2);
    EXPECT_EQ(Counted::destroyed, 2);
}

TEST(StaticInitCleanupTable, FourHundredthRegistrationSucceedsAndTheNextEndsTheProcess)
{
    StaticInitCleanupTable table;
    // Null functions are accepted, so the loop can fill the table by count alone.
    for (int i = 0; i < 400; ++i)
        table.Register(nullptr, nullptr, i, nullptr);
    EXPECT_EQ(table.GetCount(), 400);
    // The registration beyond the limit exits with code 255, so the test framework runs it in a
    // child process and this one carries on.
    EXPECT_EXIT(table.Register(nullptr, nullptr, 0, nullptr), ::testing::ExitedWithCode(255), "");
}

TEST(StaticObjectHolder, CreationModeDecidesWhenTheObjectExists)
{
    StaticInitCleanupTable table;
    Counted::constructed = Counted::destroyed = 0;
    StaticObjectHolder<Counted> now(kMemUtility, 16, "NowObject", nullptr, kStaticObjectCreateNow, 0, table);
    StaticObjectHolder<Counted> onInit(kMemUtility, 16, "OnInitObject", "", kStaticObjectCreateOnInit, 0, table);
    // Nothing creates this object, so the counts of 2 below cover only the other two holders.
    StaticObjectHolder<Counted> manual(kMemUtility, 16, nullptr, nullptr, 2, 0, table);
    EXPECT_TRUE(now.Exists());
    EXPECT_FALSE(onInit.Exists());
    table.ExecuteInitializers();
    EXPECT_TRUE(onInit.Exists());
    EXPECT_FALSE(manual.Exists());
    Counted* first = onInit.Get();
    onInit.Create();   // a second creation keeps the object
    EXPECT_EQ(onInit.Get(), first);
    EXPECT_EQ(Counted::constructed, 2);
    // The address is a multiple of the 16 passed to the holder.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);

    table.ExecuteCleanup();
    EXPECT_FALSE(now.Exists());
    EXPECT_FALSE(onInit.Exists());
    EXPECT_EQ(Counted::destroyed, 2);
}

TEST(StaticObjectHolder, NamesAreCutToThirtyOneCharacters)
{
    StaticInitCleanupTable table;
    StaticObjectHolder<Counted> holder(kMemUtility, 16, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", nullptr, 2, 0, table);
    // The 26 letters leave room for five digits, 0 to 4, within the 31 characters.
    EXPECT_STREQ(holder.GetName(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
    EXPECT_STREQ(holder.GetSecondName(), "");
}

namespace
{
    int s_Registrations = 0;
    void CountRegistration() { ++s_Registrations; }
    // Logs the argument as text, or the word null, so the list shows which pointer reached the
    // callback.
    void Note(void* argument) { s_Calls.push_back(argument ? static_cast<const char*>(argument) : "null"); }
    // The record a start is expected to hand over, compared by address.
    StaticLifecycleCallbacks* s_Record = nullptr;
    void StartedWithRecord(void* argument)
    {
        s_Calls.push_back(argument == s_Record ? "started: the record" : "started: other");
    }
    StaticLifecycleCallbacks* s_Growing = nullptr;
    // Adds to the list that is being run, through s_Growing, as its own argument is ignored.
    void RegistersAnother(void*)
    {
        s_Calls.push_back("first");
        s_Growing->Register(StaticLifecycleCallbacks::kModuleList1, &Note, const_cast<char*>("added while running"));
    }
}

TEST(StaticLifecycleCallbacks, ListsRunInOrderWithTheirDataElseTheArgument)
{
    StaticLifecycleCallbacks lists;
    s_Calls.clear();
    s_Growing = &lists;
    char data[] = "own data";
    char argument[] = "argument";
    ASSERT_TRUE(lists.Register(StaticLifecycleCallbacks::kModuleList1, &RegistersAnother));
    ASSERT_TRUE(lists.Register(StaticLifecycleCallbacks::kModuleList1, &Note, data));
    // Registered without user data, so it receives the argument of Invoke. The next entry has an
    // explicit null and receives null: whether there is user data is kept apart from its value.
    ASSERT_TRUE(lists.Register(StaticLifecycleCallbacks::kModuleList1, &Note));
    ASSERT_TRUE(lists.Register(StaticLifecycleCallbacks::kModuleList1, &Note, nullptr)) << "null user data is still user data";
    // Four entries at the start but five calls: the walk also reaches the entry that the first
    // callback adds at the end.
    lists.Invoke(StaticLifecycleCallbacks::kModuleList1, argument);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"first", "own data", "argument", "null", "added while running"}));
    EXPECT_EQ(lists.GetCount(StaticLifecycleCallbacks::kEngineCleanup), 0);
    lists.Invoke(StaticLifecycleCallbacks::kEngineCleanup, argument);   // an empty list: nothing
    EXPECT_EQ(s_Calls.size(), 5u);

    // Starts from the present count, 0 here, and fills the list up to its 64 entries.
    for (int i = lists.GetCount(StaticLifecycleCallbacks::kEngineCleanup); i < StaticLifecycleCallbacks::kMaxCallbacks; ++i)
        ASSERT_TRUE(lists.Register(StaticLifecycleCallbacks::kEngineCleanup, &Note));
    EXPECT_FALSE(lists.Register(StaticLifecycleCallbacks::kEngineCleanup, &Note)) << "a full list refuses";
    // kListCount is the number of lists and names none of them, so it is refused like an index out
    // of range.
    EXPECT_FALSE(lists.Register(StaticLifecycleCallbacks::kListCount, &Note));
    EXPECT_EQ(lists.GetCount(StaticLifecycleCallbacks::kEngineCleanup), int(StaticLifecycleCallbacks::kMaxCallbacks));
}

TEST(StaticLifecycleCallbacks, TheModuleStartRunsOnceRegistrationsThenPendingInitsThenItsList)
{
    StaticInitCleanupTable table;
    // Lists of the case's own: the process's lists stay started once started.
    StaticLifecycleCallbacks lists;
    // Must be set before the start, because the callback compares its argument with it.
    s_Record = &lists;
    ASSERT_FALSE(lists.AreModulesStarted());
    s_Calls.clear();
    s_Registrations = 0;
    // One entry is initialised before the start and the other registered after that pass, so the
    // start meets one finished and one pending entry.
    table.Register(&Init, nullptr, 0, Ctx(1));
    table.ExecuteInitializers();
    table.Register(&Init, nullptr, 0, Ctx(2));
    lists.Register(StaticLifecycleCallbacks::kModulesStarted, &StartedWithRecord);

    StartStaticModules(lists, &CountRegistration, table);
    // The record is already marked as started, so this call skips the registrations, the
    // initialisers and the list; otherwise the count would be 2 and the started entry would be
    // logged twice.
    StartStaticModules(lists, &CountRegistration, table);
    EXPECT_EQ(s_Registrations, 1);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"init1", "init2", "started: the record"})) << "init 1 ran before; only init 2 is pending";
    EXPECT_TRUE(lists.AreModulesStarted());
}

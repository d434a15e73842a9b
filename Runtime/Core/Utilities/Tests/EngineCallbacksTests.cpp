/*
 * Exercises the fixed-capacity callback list: registration with and without user data, removal,
 * the limit of 64 entries and changes made while the list runs, then the separate lists per
 * renderer type in the process-wide callbacks record. The callbacks write what they received into
 * file-level variables, which a test resets before it invokes a list and compares afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
std::vector<intptr_t> g_CallbackOrder;

// Invoked with 3, this records 3, the user-data callback below with datum 7 records 7003 and the
// other plain one -3, so a single number tells who ran and with what.
void PlainCallback(int value) { g_CallbackOrder.push_back(value); }
void DataCallback(void* userData, int value) { g_CallbackOrder.push_back(reinterpret_cast<intptr_t>(userData) * 1000 + value); }
void OtherPlainCallback(int value) { g_CallbackOrder.push_back(-value); }

int g_TypeCalls = 0;
int g_TypeCount = 0;
void* g_TypeUserData = nullptr;
// Leaves g_TypeUserData alone, as the user-data variant leaves the counters alone, so a call that
// lands in the wrong list shows up.
void TypeUpdate(BaseRenderer* const*, int count, Camera*, const Matrix4x4f&)
{
    ++g_TypeCalls;
    g_TypeCount = count;
}
void TypeUpdateWithData(void* userData, BaseRenderer* const*, int, Camera*, const Matrix4x4f&) { g_TypeUserData = userData; }
} // namespace

TEST(CallbackArray, UnregisterRemovesTheFirstMatchAndKeepsTheOrder)
{
    CallbackArray<int> list;
    list.Register(&PlainCallback);
    list.Register(&OtherPlainCallback);
    list.Register(&DataCallback, reinterpret_cast<void*>(7));
    list.Register(&PlainCallback);
    // From plain, other, data 7, plain, the two removals leave data 7, plain. Had the last plain
    // entry gone instead, the run would record 3 before 7003.
    EXPECT_TRUE(list.Unregister(&OtherPlainCallback));
    EXPECT_TRUE(list.Unregister(&PlainCallback));   // the first of the two only
    EXPECT_FALSE(list.Unregister(&OtherPlainCallback));
    EXPECT_EQ(list.GetNumRegistered(), 2);
    g_CallbackOrder.clear();
    list.Invoke(3);
    // The user-data entry gets its datum first; the plain one does not.
    EXPECT_EQ(g_CallbackOrder, (std::vector<intptr_t>{7003, 3}));
}

TEST(CallbackArray, SixtyFifthEntryIsRefusedAndTheFirstSixtyFourRunInOrder)
{
    CallbackArray<int> list;
    // The data run from 0 to 63, so the order can be read back: entry 5 invoked with 1 records
    // 5001.
    for (intptr_t i = 0; i < 64; ++i)
        ASSERT_TRUE(list.Register(&DataCallback, reinterpret_cast<void*>(i)));
    // The capture starts after the 64 good registrations, so the expected message belongs to the
    // refusal.
    LogCapture log;
    EXPECT_FALSE(list.Register(&PlainCallback));
    EXPECT_TRUE(log.ExpectMessages({"Callback registration failed. Increase kMaxCallback."}));
    g_CallbackOrder.clear();
    list.Invoke(1);
    ASSERT_EQ(g_CallbackOrder.size(), 64u);
    for (intptr_t i = 0; i < 64; ++i)
        EXPECT_EQ(g_CallbackOrder[size_t(i)], i * 1000 + 1);
}

TEST(EngineCallbacks, RendererTypeListsAreSeparateAndEmptyTypesCanBeSkipped)
{
    // The whole process shares this record. The test therefore requires empty lists at the start
    // and must unregister its entries at the end, or the pointer to the local marker would outlive
    // it.
    EngineCallbacks& callbacks = GetEngineCallbacks();
    for (int type = 0; type < EngineCallbacks::kRendererTypeCallbackCount; ++type)
        EXPECT_FALSE(callbacks.HasRendererTypeCallbacks(type)) << type;
    // Valid types run from 0 to the count less one; both neighbours of that range are refused.
    EXPECT_FALSE(callbacks.RegisterForRendererType(EngineCallbacks::kRendererTypeCallbackCount, &TypeUpdate));
    EXPECT_FALSE(callbacks.RegisterForRendererType(-1, &TypeUpdate));

    ASSERT_TRUE(callbacks.RegisterForRendererType(6, &TypeUpdate));
    int marker = 0;
    ASSERT_TRUE(callbacks.RegisterForRendererType(7, &TypeUpdateWithData, &marker));
    EXPECT_TRUE(callbacks.HasRendererTypeCallbacks(6));
    EXPECT_TRUE(callbacks.HasRendererTypeCallbacks(7));
    EXPECT_FALSE(callbacks.HasRendererTypeCallbacks(5));

    g_TypeCalls = 0;
    g_TypeUserData = nullptr;
    callbacks.rendererTypeCameraUpdate[6].Invoke(nullptr, 3, nullptr, Matrix4x4f::identity);
    EXPECT_EQ(g_TypeCalls, 1);
    EXPECT_EQ(g_TypeCount, 3);
    EXPECT_EQ(g_TypeUserData, nullptr);
    callbacks.rendererTypeCameraUpdate[7].Invoke(nullptr, 1, nullptr, Matrix4x4f::identity);
    EXPECT_EQ(g_TypeUserData, &marker);
    // Still 1: running the list of type 7 did not reach the callback of type 6.
    EXPECT_EQ(g_TypeCalls, 1);

    callbacks.rendererTypeCameraUpdate[6].Unregister(&TypeUpdate);
    // An entry with user data is removed by naming both the callback and its datum.
    callbacks.rendererTypeCameraUpdate[7].Unregister(&TypeUpdateWithData, &marker);
    EXPECT_FALSE(callbacks.HasRendererTypeCallbacks(6));
    EXPECT_FALSE(callbacks.HasRendererTypeCallbacks(7));
}

namespace
{
// Lets the callbacks below reach the list that is calling them, since they receive only a datum
// and a value. It points at a local of the loop, so it is set for each case and cleared at the
// end.
CallbackArray<int>* g_ChangingList = nullptr;
void RemovesTheNextData(void* userData, int value)
{
    g_CallbackOrder.push_back(reinterpret_cast<intptr_t>(userData) * 1000 + value);
    // Takes out the entry whose datum is one above its own: datum 1 removes datum 2, which is
    // still waiting to run.
    g_ChangingList->Unregister(&DataCallback, reinterpret_cast<void*>(reinterpret_cast<intptr_t>(userData) + 1));
}
void RemovesItself(void* userData, int value)
{
    g_CallbackOrder.push_back(reinterpret_cast<intptr_t>(userData) * 1000 + value);
    g_ChangingList->Unregister(&RemovesItself, userData);
}
void AddsAnother(int value)
{
    g_CallbackOrder.push_back(-value);
    // The added entry would record a plain 5, which is absent from the expected -5 and 2005.
    g_ChangingList->Register(&PlainCallback);
}
} // namespace

TEST(CallbackArray, AnEntryRemovedOrAddedWhileTheListRunsIsNotCalledAndNoneIsSkipped)
{
    struct Case
    {
        const char* what;
        void (*fill)(CallbackArray<int>&);
        std::vector<intptr_t> calls;
    };
    // The self-removing case guards the step after a removal: if the later entries move down a
    // slot, a walk that simply went to the next index would go from 1005 to 3005 and lose 2005.
    const Case cases[] = {
        // The removed later entry's old slot keeps a copy; it must not run.
        {"a later entry removed", [](CallbackArray<int>& l) {
             l.Register(&RemovesTheNextData, reinterpret_cast<void*>(1));
             l.Register(&DataCallback, reinterpret_cast<void*>(2));
         }, {1005}},
        {"an entry removing itself", [](CallbackArray<int>& l) {
             l.Register(&RemovesItself, reinterpret_cast<void*>(1));
             l.Register(&DataCallback, reinterpret_cast<void*>(2));
             l.Register(&DataCallback, reinterpret_cast<void*>(3));
         }, {1005, 2005, 3005}},
        {"an entry added during the run", [](CallbackArray<int>& l) {
             l.Register(&AddsAnother);
             l.Register(&DataCallback, reinterpret_cast<void*>(2));
         }, {-5, 2005}},
    };
    for (const Case& c : cases)
    {
        CallbackArray<int> list;
        g_ChangingList = &list;
        c.fill(list);
        g_CallbackOrder.clear();
        list.Invoke(5);
        EXPECT_EQ(g_CallbackOrder, c.calls) << c.what;
    }
    g_ChangingList = nullptr;
}

/*
 * Exercises a delegate that holds an array of other delegates and passes its callbacks on to them.
 * The recording delegates append to the shared g_Calls list, so a test empties it first and then
 * compares contents and order. Events get there by two ways: a direct call on the array, and a
 * post to the process-wide notification centre, where the observers have to be taken out again at
 * the end.
 */
#include <gtest/gtest.h>

#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Shell/Application.h"

#include <string>
#include <vector>

namespace
{
    std::vector<std::string> g_Calls;

    // Stands for a delegate that may or may not answer a callback: with resolves false the call
    // arrives but leaves no trace in g_Calls.
    struct Recording : RenderPluginDelegate
    {
        explicit Recording(std::string n, bool resolves) : name(std::move(n)), resolves(resolves) {}
        void OnFrameResolved() override
        {
            if (resolves)
                g_Calls.push_back(name + ".resolved");
        }
        std::string name;
        bool resolves;
    };
}

TEST(RenderPluginArrayDelegate, ForwardsInArrayOrderToTheDelegatesThatAnswer)
{
    g_Calls.clear();
    RenderPluginArrayDelegate array;
    auto a = std::make_shared<Recording>("a", true);
    auto b = std::make_shared<Recording>("b", false);
    auto c = std::make_shared<Recording>("c", true);
    c->didBecomeActive = [](const pal::Notification&) { g_Calls.push_back("c.active"); };
    array.delegateArray = {a, b, c};
    array.OnFrameResolved();
    EXPECT_EQ(g_Calls, std::vector<std::string>({"a.resolved", "c.resolved"}));

    // The array registers itself on the main display's arrival; life-cycle events
    // reach the delegates that answer them (not the launch).
    g_Calls.clear();
    // Only the address matters: the cast pointer is compared, and the test never reads through it.
    int surface = 0;
    array.MainDisplayInited(reinterpret_cast<OrvanDisplaySurfaceBase*>(&surface));
    EXPECT_EQ(array.mainDisplaySurface, reinterpret_cast<OrvanDisplaySurfaceBase*>(&surface));
    EXPECT_EQ(a->mainDisplaySurface, array.mainDisplaySurface);
    pal::NotificationCenter::Default().Post(pal::kUIApplicationDidBecomeActiveNotification);
    pal::NotificationCenter::Default().Post(pal::kUIApplicationDidFinishLaunchingNotification);
    EXPECT_EQ(g_Calls, std::vector<std::string>({"c.active", "c.active"}));   // c registered itself too
    // The default centre outlives this test while the array is a local, so each owner that may
    // have registered is removed by its address.
    for (const void* owner : {static_cast<const void*>(&array), static_cast<const void*>(a.get()),
                              static_cast<const void*>(b.get()), static_cast<const void*>(c.get())})
        pal::NotificationCenter::Default().RemoveObserver(owner);
}

TEST(RenderPluginArrayDelegate, ChangingTheArrayWhileItIsWalkedIsAnError)
{
    RenderPluginArrayDelegate array;
    struct Adder : RenderPluginDelegate
    {
        RenderPluginArrayDelegate* owner = nullptr;
        void OnAfterMainDisplaySurfaceRecreate() override { owner->delegateArray.push_back(std::make_shared<RenderPluginDelegate>()); }
    };
    auto adder = std::make_shared<Adder>();
    adder->owner = &array;
    // The adder stands first, so the array grows from two entries to three while the walk still
    // has one to visit.
    array.delegateArray = {adder, std::make_shared<RenderPluginDelegate>()};
    EXPECT_THROW(array.OnAfterMainDisplaySurfaceRecreate(), pal::AssertionFailure);
}

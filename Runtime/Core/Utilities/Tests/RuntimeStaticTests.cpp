/*
 * Checks the holders of objects that live from start-up to clean-up, and the provider that answers
 * requests for an advertising identifier. The holders register with a table made by the test;
 * running its initialisers and then its clean-up takes them through creation and destruction while
 * a counter follows the live objects. The test listener can make a further request from inside its
 * own call, on the same thread or another, to show that such a request is neither blocked nor
 * lost.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/AdvertisingIdentifierProvider.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"

namespace
{
    struct RuntimeStaticCounted
    {
        // Constructions less destructions, so it must be back at 0 after the clean-up.
        static int alive;
        RuntimeStaticCounted() { ++alive; }
        ~RuntimeStaticCounted() { --alive; }
    };
    int RuntimeStaticCounted::alive = 0;

    // Has no constructor or default values, so the zeros checked later must come from the way the
    // holder makes the object.
    struct RuntimeStaticPlainRecord
    {
        uint32_t words[8];
        void* pointer;
    };
}

TEST(RuntimeStatic, CreationModesAndCleanUp)
{
    StaticInitCleanupTable* table = new StaticInitCleanupTable();
    RuntimeStatic<RuntimeStaticCounted> now(kMemManager, 16), onInit(kMemManager, 16), manual(kMemManager, 16);
    now.Initialize("Area", "a name longer than thirty-one characters", kStaticObjectCreateNow, 0, *table);
    // Null names are accepted and read back as empty text.
    onInit.Initialize(nullptr, nullptr, kStaticObjectCreateOnInit, 0, *table);
    manual.Initialize("", "", kStaticObjectCreateManually, 0, *table);

    EXPECT_NE(now.Get(), nullptr);
    EXPECT_EQ(onInit.Get(), nullptr);
    EXPECT_STREQ(now.GetAreaName(), "Area");
    EXPECT_EQ(std::string(now.GetObjectName()), std::string("a name longer than thirty-one characters").substr(0, 31));
    EXPECT_STREQ(onInit.GetAreaName(), "");

    table->ExecuteInitializers();
    ASSERT_NE(onInit.Get(), nullptr);
    // The initialisers pass over this mode; the explicit Create below makes the object and brings
    // the live count to 3.
    EXPECT_EQ(manual.Get(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(onInit.Get()) % 16, 0u);
    manual.Create();
    EXPECT_EQ(RuntimeStaticCounted::alive, 3);

    RuntimeStatic<RuntimeStaticPlainRecord> record(kMemManager, 64);
    // The initialisers have already run, so the object exists only because Create is called by
    // hand, which works in this mode too.
    record.Initialize("", "", kStaticObjectCreateOnInit, 0, *table);
    record.Create();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(record.Get()) % 64, 0u);
    for (uint32_t w : record.Get()->words)
        EXPECT_EQ(w, 0u);
    EXPECT_EQ(record.Get()->pointer, nullptr);

    // Destroys the objects made by hand as well. The plain record has no counter, so its null
    // pointer is the evidence.
    table->ExecuteCleanup();
    EXPECT_EQ(now.Get(), nullptr);
    EXPECT_EQ(onInit.Get(), nullptr);
    EXPECT_EQ(manual.Get(), nullptr);
    EXPECT_EQ(RuntimeStaticCounted::alive, 0);
    EXPECT_EQ(record.Get(), nullptr);
    // The holders outlive the table; the clean-up above has already emptied them.
    delete table;
}

namespace
{
    struct AdIdRecordingListener : AdvertisingIdentifierProvider::Listener
    {
        // Keeps the tracking flag of each call, so its size is also the number of calls.
        std::vector<bool> calls;
        AdvertisingIdentifierProvider::Listener* requestAgain = nullptr;
        bool requestFromOtherThread = false;

        void OnAdvertisingIdentifier(AdvertisingIdentifierProvider& provider, bool trackingEnabled, const core::string&) override
        {
            calls.push_back(trackingEnabled);
            AdvertisingIdentifierProvider::Listener* next = requestAgain;
            // Cleared before the request is made, so another call to this listener would only be
            // recorded.
            requestAgain = nullptr;
            if (!next)
                return;
            if (!requestFromOtherThread)
            {
                // The provider is still inside its call to this listener when the new request
                // arrives.
                provider.Request(next);
                return;
            }
            // The other thread's request must not wait for this call to return.
            struct Job { AdvertisingIdentifierProvider* provider; AdvertisingIdentifierProvider::Listener* listener; } job{&provider, next};
            Thread other;
            // Without captures the lambda converts to a plain function pointer. What it needs
            // travels through job, which stays alive on this stack until the thread has ended.
            other.Run([](void* p) -> void* {
                Job* j = static_cast<Job*>(p);
                j->provider->Request(j->listener);
                return nullptr;
            }, &job);
            // If the provider held a lock that Request needs while calling listeners, the other
            // thread would wait for this one and this wait would not end.
            other.WaitForExit();
        }
    };
}

TEST(AdvertisingIdentifierProvider, ReportsNoIdentifierWhereThePlatformHasNone)
{
    AdvertisingIdentifierProvider* provider = GetAdvertisingIdentifierProvider();
    ASSERT_NE(provider, nullptr);   // made by the static initialisers
    AdIdRecordingListener listener;
    // The answer comes before Request returns, since the calls are checked straight after it.
    EXPECT_TRUE(provider->Request(&listener));
    EXPECT_EQ(listener.calls, std::vector<bool>{false});
    EXPECT_TRUE(provider->GetIdentifier().empty());
    EXPECT_FALSE(provider->IsTrackingEnabled());
    EXPECT_TRUE(provider->GetErrorText().empty());
}

TEST(AdvertisingIdentifierProvider, ListenersMayRequestAgainFromAnyThread)
{
    for (bool otherThread : {false, true})
    {
        // Each round has its own provider, so a request left over from one could not show up in
        // the other.
        AdvertisingIdentifierProvider provider;
        AdIdRecordingListener first, second;
        first.requestAgain = &second;
        first.requestFromOtherThread = otherThread;
        EXPECT_TRUE(provider.Request(&first));
        EXPECT_EQ(first.calls.size(), 1u);
        // The nested request is answered by the time the outer one returns, whichever thread made
        // it.
        EXPECT_EQ(second.calls.size(), 1u);
        // Nothing left pending: a later request reaches only its own listener.
        AdIdRecordingListener third;
        provider.Request(&third);
        EXPECT_EQ(first.calls.size(), 1u);
        EXPECT_EQ(second.calls.size(), 1u);
        EXPECT_EQ(third.calls.size(), 1u);
    }
}

// The player's timed records: look-up by id, the latest visible record of a kind
// with a definition (first of equal stamps), and the prototype a definition names.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Player/TimedRecords.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// Test fixture for the record collection. The definitions and services it touches are static and
// would carry over from one test to the next, so both SetUp and TearDown clear the definitions,
// while the collection is a member and starts empty for each test.
struct TimedRecords : GameWorld
{
    TimedRecordCollection collection;

    void SetUp() override
    {
        GameWorld::SetUp();
        TimedRecordDefinitions::Clear();
        // The id "undefined" is left out of both this list and the two calls below. Tests add a
        // record under it when they need one that has no definition, so it must never be defined
        // here.
        for (const char* id : {"a", "b", "c", "hidden", "other"})
            TimedRecordDefinitions::Set(id, {1, ""});
        TimedRecordDefinitions::Set("hero", {2, "wisp"});
        TimedRecordDefinitions::Set("ghost", {2, "nobody"});
    }
    void TearDown() override
    {
        TimedRecordDefinitions::Clear();
        ServiceRegistry::ClearServices();
        GameWorld::TearDown();
    }
    // Returns the very object the collection holds, so a test can change a field afterwards or
    // compare its address with what a look-up returns.
    TimedRecord& Add(const std::string& id, int32_t kind, int64_t stamp, bool hidden = false)
    {
        auto r = std::make_shared<TimedRecord>();
        r->Id = id;
        r->Kind = kind;
        r->TimeStamp = stamp;
        r->Hidden = hidden;
        collection.Records.Set(id, r);
        return *r;
    }
};

TEST_F(TimedRecords, GetFindsHeldIdsOnly)
{
    TimedRecord& undefined = Add("undefined", 1, 5);
    EXPECT_EQ(collection.Get(std::string("undefined")), &undefined) << "a record without a definition is still found";
    EXPECT_EQ(collection.Get(std::nullopt), nullptr);
    EXPECT_EQ(collection.Get(std::string()), nullptr);
    EXPECT_EQ(collection.Get(std::string("missing")), nullptr);
}

TEST_F(TimedRecords, LatestSkipsHiddenUndefinedAndOtherKinds)
{
    EXPECT_EQ(collection.FindLatest(1), nullptr) << "empty";
    Add("a", 1, 10);
    TimedRecord& b = Add("b", 1, 20);
    Add("c", 1, 20);                              // equal to b, enumerated after it
    Add("hidden", 1, 99, true);
    Add("undefined", 1, 500);
    TimedRecord& other = Add("other", 2, 1000);
    // Records c, hidden, undefined and other all carry stamps of 20 or more, so b wins only if
    // each rule holds: the first of equals is kept, and the 99, 500 and 1000 are passed over.
    EXPECT_EQ(collection.FindLatest(1), &b);
    EXPECT_EQ(collection.FindLatest(2), &other);
    EXPECT_EQ(collection.FindLatest(3), nullptr);
    // With b at 5, c at 20 beats a at 10. The change goes through the reference, so the search has
    // to read the stamps afresh on each call.
    b.TimeStamp = 5;
    EXPECT_EQ(collection.FindLatest(1)->Id, "c");
    collection.Records.Clear();
    Add("a", 1, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(collection.FindLatest(1), nullptr) << "the running best starts at the smallest stamp and must be beaten";
}

TEST_F(TimedRecords, InitializeAfterLoadPointsRecordsBack)
{
    TimedRecord& a = Add("a", 1, 1);
    TimedRecord& b = Add("b", 1, 2);
    EXPECT_EQ(a.get_Collection(), nullptr);
    collection.InitializeAfterLoad();
    EXPECT_EQ(a.get_Collection(), &collection);
    EXPECT_EQ(b.get_Collection(), &collection);
}

TEST_F(TimedRecords, OnlyTypeTwoNamesAPrototype)
{
    auto prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
    auto wisp = std::make_shared<CharacterPrototype>();
    wisp->Id = "wisp";
    prototypes->Register(wisp, 0.5f);
    ServiceRegistry::set_CharacterPrototypes(prototypes);
    // The record's own kind is 1 here. It is the type 2 in the definition of "hero" that leads to
    // the prototype, so kind and type must not be confused.
    EXPECT_EQ(Add("hero", 1, 0).GetPrototype(), wisp);
    EXPECT_EQ(Add("a", 1, 0).GetPrototype(), nullptr) << "type 1";
    EXPECT_EQ(Add("undefined", 1, 0).GetPrototype(), nullptr);
    EXPECT_EQ(Add("ghost", 1, 0).GetPrototype(), nullptr) << "a prototype the registry lacks";
    // The collection still holds "hero" from the call above, so the look-up succeeds and the throw
    // comes from GetPrototype, which has no registry to ask.
    ServiceRegistry::ClearServices();
    EXPECT_THROW(collection.Get(std::string("hero"))->GetPrototype(), OrvanEngine::NullReferenceException);
}
} // namespace
} // namespace Game::test

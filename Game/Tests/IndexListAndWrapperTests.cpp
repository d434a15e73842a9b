// The fixed index list and the one-reference wrapper with its factory, alone and
// through an object pool as the sample uses them.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "Game/Generic/ObjectPool.h"
#include "Game/Generic/ReferenceWrapper.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/FixedIndexList.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
namespace E = OrvanEngine;

TEST(FixedIndexListTest, EveryInstanceSharesTheOneListAndItsCycleWrapsAndClampsItsPosition)
{
    // Two instances exist only to show that making them leaves the shared list as it is.
    const FixedIndexList a, b;
    (void)a;
    (void)b;
    EXPECT_EQ(FixedIndexList::Indices(), (std::vector<int32_t>{7, 1, 3, 10, 12}));
    // Equal addresses show that the list is returned by reference and not built anew per call.
    EXPECT_EQ(&FixedIndexList::Indices(), &FixedIndexList::Indices());
    struct Case
    {
        int64_t n;
        int32_t want;
    };
    // The position is taken modulo the five entries: 7 gives 2, hence 3, and the largest value
    // ends in 7 and also gives 2. Negative positions are clamped to 0 and not wrapped, so -1
    // yields 7 where wrapping would yield 12.
    const Case cases[] = {{0, 7}, {4, 12}, {5, 7}, {7, 3}, {-1, 7}, {std::numeric_limits<int64_t>::min(), 7},
                          {std::numeric_limits<int64_t>::max(), 3}};
    for (const Case& k : cases)
        EXPECT_EQ(FixedIndexList::Cycle(k.n), k.want) << k.n;
}

struct ReferenceWrapperWorld : GameWorld
{
};

TEST_F(ReferenceWrapperWorld, TheFactoryWrapsItsRecordForEachCreationAndAGivenBackWrapperPointsAtItAgain)
{
    const E::Ref<E::GameObject> record = E::New<E::GameObject>("Record");
    const E::Ref<E::GameObject> other = E::New<E::GameObject>("Other");
    auto factory = std::make_shared<ReferenceWrapperFactory>(record);
    ObjectPool<std::shared_ptr<ReferenceWrapper>> pool(factory, 1, PoolGrowth::AddOne, false);

    const std::shared_ptr<ReferenceWrapper> first = pool.Get();
    // The first wrapper has not been given back, so the pool has to create another.
    const std::shared_ptr<ReferenceWrapper> second = pool.Get();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second) << "each creation is a wrapper of its own";
    EXPECT_EQ(first->get_Value(), record);
    EXPECT_EQ(second->get_Value(), record);

    first->set_Value(other);
    EXPECT_EQ(first->get_Value(), other);
    EXPECT_EQ(second->get_Value(), record) << "wrappers do not share their reference";
    // Giving back goes through the factory's recycling, which undoes the change to the other
    // object.
    pool.Release(first);
    EXPECT_EQ(first->get_Value(), record) << "given back, it wraps the record again";
    EXPECT_EQ(pool.Get(), first) << "and the pool hands it out again";

    // The factory drops its own reference only. Wrappers already made hold theirs separately.
    factory->ReleaseResources();
    EXPECT_EQ(factory->get_Record(), nullptr);
    EXPECT_EQ(second->get_Value(), record) << "a wrapper made before keeps its reference";
    // Creating still works after the release, but the new wrapper has nothing to point at.
    EXPECT_EQ(factory->Create()->get_Value(), nullptr);
    factory->Destroy(second);
    EXPECT_EQ(second->get_Value(), nullptr);
    // Both calls must accept null; the test passes if neither throws.
    factory->Recycle(nullptr);
    factory->Destroy(nullptr);

    E::Object::DestroyImmediate(record);
    E::Object::DestroyImmediate(other);
}
} // namespace
} // namespace Game::test

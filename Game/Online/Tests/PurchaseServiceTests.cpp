// The store purchase service over the store stand-in: the result code of each
// answer, what is granted when, and the pending purchases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Online/PurchaseService.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Store.h"

namespace Game::test
{
namespace
{
using Online::IPurchaseService;

// The store is shared by the whole process, so it is reset both before and after each test; an
// answer left waiting by one test would otherwise reach the next.
struct PurchaseWorld : GameWorld
{
    std::vector<std::string> granted;
    std::vector<int32_t> codes;
    std::unique_ptr<Online::PurchaseService> service;

    void SetUp() override
    {
        GameWorld::SetUp();
        store::Store::Shared().Reset();
        Online::StoreCatalogue catalogue;
        catalogue.Products = {{"gems.pouch", "0.99", 50, 0}, {"coins.sack", "1.99", 0, 5000}};
        service = std::make_unique<Online::PurchaseService>(catalogue);
        service->Grant = [this](const Online::StoreProduct& p) { granted.push_back(p.Id); };
    }
    void TearDown() override
    {
        // The service goes before the store is reset, and before the vectors that its Grant
        // function writes to through the captured fixture.
        service.reset();
        store::Store::Shared().Reset();
        GameWorld::TearDown();
    }
    // Each completion appends its code, so comparing the whole vector checks the order and the
    // number of calls as well as the values.
    IPurchaseService::Completion Record()
    {
        return [this](int32_t code) { codes.push_back(code); };
    }
};

TEST_F(PurchaseWorld, EachAnswerGivesItsCodeAndOnlyACompletedPurchaseGrants)
{
    struct Case
    {
        store::Outcome answer;
        int32_t code;
        std::vector<std::string> granted;
        int32_t pending;
    };
    // The three rows share one service, so the order matters: the pending row comes last because
    // it leaves one purchase open, which would break the count of 0 expected by the others and
    // which the steps after the loop complete.
    for (const Case& c : {Case{store::Outcome::Completed, IPurchaseService::kBought, {"gems.pouch"}, 0},
                          Case{store::Outcome::Failed, IPurchaseService::kFailed, {}, 0},
                          Case{store::Outcome::Pending, IPurchaseService::kPending, {}, 1}})
    {
        granted.clear();
        codes.clear();
        service->Purchase("gems.pouch", "shop", Record());
        EXPECT_TRUE(codes.empty()) << "nothing before the store answers";
        ASSERT_TRUE(store::Store::Shared().Answer(c.answer));
        EXPECT_EQ(codes, (std::vector<int32_t>{c.code}));
        EXPECT_EQ(granted, c.granted);
        EXPECT_EQ(service->get_PendingCount(), c.pending);
    }
    // The pending one is granted when the pending purchases complete; then none is left.
    granted.clear();
    codes.clear();
    service->CompletePending(Record());
    EXPECT_EQ(granted, (std::vector<std::string>{"gems.pouch"}));
    // With nothing pending left, the call still reports, with kFailed, and grants nothing; that is
    // why codes holds two entries while granted was filled once.
    service->CompletePending(Record());
    EXPECT_EQ(codes, (std::vector<int32_t>{IPurchaseService::kBought, IPurchaseService::kFailed}));
}

TEST_F(PurchaseWorld, AnUnknownProductOrASecondPurchaseFailsAtOnceAndALateAnswerReachesNoOne)
{
    service->Purchase("unknown", "shop", Record());
    EXPECT_EQ(codes, (std::vector<int32_t>{IPurchaseService::kFailed}));
    service->Purchase("gems.pouch", "shop", Record());
    // The second request is refused while the first still waits for its answer, and the first
    // stays intact: the later Completed answer belongs to gems.pouch, which is the only product
    // granted.
    service->Purchase("coins.sack", "shop", Record());
    EXPECT_EQ(codes, (std::vector<int32_t>{IPurchaseService::kFailed, IPurchaseService::kFailed})) << "one purchase at a time";
    ASSERT_TRUE(store::Store::Shared().Answer(store::Outcome::Completed));
    EXPECT_EQ(codes.back(), IPurchaseService::kBought);
    EXPECT_FALSE(store::Store::Shared().Answer(store::Outcome::Completed)) << "nothing waits";
    // Two failures and one purchase make 3; the second answer found no waiting purchase and added
    // no code.
    EXPECT_EQ(codes.size(), 3u);
    EXPECT_EQ(granted, (std::vector<std::string>{"gems.pouch"}));
    service->SetOption(true);
    EXPECT_TRUE(service->get_Option());
}
} // namespace
} // namespace Game::test

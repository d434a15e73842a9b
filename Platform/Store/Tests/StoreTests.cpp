/*
 * Runs one test over the process-wide store: refused calls, a purchase left pending, a second one
 * failed, then the first completed, checking what the handler saw and what was recorded. Reset
 * comes first because the shared instance keeps its state between tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Store/Store.h"

namespace
{
TEST(Store, APurchaseWaitsForTheAnswerAndAPendingOneIsCompletedLater)
{
    store::Store& s = store::Store::Shared();
    s.Reset();
    s.SetCatalogue({{"gems.small", "0.99"}, {"gems.large", "4.99"}});
    std::vector<std::string> seen;
    s.SetHandler([&](const std::string& id, store::Outcome o) { seen.push_back(id + ":" + std::to_string(static_cast<int>(o))); });
    EXPECT_FALSE(s.Buy("unknown")) << "not in the catalogue";
    EXPECT_FALSE(s.Answer(store::Outcome::Completed)) << "nothing waits";
    ASSERT_TRUE(s.Buy("gems.small"));
    // Refused because gems.small still waits, yet recorded: the call list below holds "buy
    // gems.large" twice.
    EXPECT_FALSE(s.Buy("gems.large")) << "one purchase at a time";
    ASSERT_TRUE(s.Answer(store::Outcome::Pending));
    EXPECT_EQ(s.Pending(), (std::vector<std::string>{"gems.small"}));
    ASSERT_TRUE(s.Buy("gems.large"));
    ASSERT_TRUE(s.Answer(store::Outcome::Failed));
    EXPECT_EQ(s.CompletePending(), 1);
    EXPECT_TRUE(s.Pending().empty());
    // Outcomes as numbers, 2 pending, 1 failed, 0 completed; gems.small is reported twice.
    EXPECT_EQ(seen, (std::vector<std::string>{"gems.small:2", "gems.large:1", "gems.small:0"}));
    EXPECT_EQ(s.Calls(), (std::vector<std::string>{"buy unknown", "buy gems.small", "buy gems.large", "answer pending gems.small", "buy gems.large",
                                                   "answer failed gems.large", "complete gems.small"}));
    for (const char* text : {"completed", "failed", "pending"})
        EXPECT_TRUE(store::ParseOutcome(text).has_value()) << text;
    EXPECT_FALSE(store::ParseOutcome("Completed").has_value());
    // Drops the handler, which refers to the local seen.
    s.Reset();
}
} // namespace

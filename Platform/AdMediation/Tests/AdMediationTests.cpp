// The advertising mediation stand-in: never ready by itself, initialised with a
// key, callbacks subscribed once per token and delivered with their values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/AdMediation/AdMediation.h"

// Walks one local instance through its life, so the shared one stays untouched. The address of a
// local serves as the token, and the handler writes each first pair as key=value into a list that
// outlives the subscription.
TEST(AdMediation, NothingIsReadyUnlessMadeSoAndEachTokenIsSubscribedOnce)
{
    admediation::Mediation m;
    EXPECT_FALSE(m.IsInitialized());
    EXPECT_FALSE(m.IsRewardedReady());
    m.SetUserId("player-1");
    m.Initialize("key");
    EXPECT_TRUE(m.IsInitialized());
    EXPECT_EQ(m.AppKey(), "key");
    EXPECT_FALSE(m.IsRewardedReady()) << "initialising readies nothing";

    std::vector<std::string> heard;
    int token = 0;
    // Both passes use the same token, so the second subscription must be ignored; were it kept,
    // the list would hold two entries after a single change.
    for (int i = 0; i < 2; ++i)
        m.Subscribe(admediation::Callback::RewardedAvailabilityChanged, &token,
                    [&](const admediation::Values& v) { heard.push_back(v.at(0).first + "=" + v.at(0).second); });
    EXPECT_EQ(m.SubscriberCount(admediation::Callback::RewardedAvailabilityChanged), 1u);
    m.SetRewardedReady(true);
    EXPECT_TRUE(m.IsRewardedReady());
    EXPECT_FALSE(m.IsSecondReady());
    EXPECT_EQ(heard, std::vector<std::string>{"available=true"});
    m.Unsubscribe(admediation::Callback::RewardedAvailabilityChanged, &token);
    // Readiness still changes and fires here, but with the token gone the list must stay at one
    // entry.
    m.SetRewardedReady(false);
    EXPECT_EQ(heard.size(), 1u);
    m.Reset();
    EXPECT_FALSE(m.IsInitialized());
    EXPECT_EQ(m.UserId(), "");
}

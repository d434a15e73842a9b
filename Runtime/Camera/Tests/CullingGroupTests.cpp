// Script culling groups: distance bands, visibility from the target camera only,
// and the two event lists per camera.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Graphics/LOD/CullingGroup.h"

namespace
{
std::vector<std::vector<CullingGroupEvent>> s_Sent;
void RecordCullingEvents(void*, const CullingGroupEvent* events, int count) { s_Sent.emplace_back(events, events + count); }

// Inside when z >= 0 and x <= 10.
const float kPlanes[2][4] = {{0, 0, 1, 0}, {-1, 0, 0, 10}};
}

TEST(CullingGroups, BandsVisibilityAndEventsFollowTheTargetCamera)
{
    s_Sent.clear();
    SetCullingGroupEventSink(RecordCullingEvents);
    CullingGroup* group = CreateCullingGroup();
    const float spheres[] = {0, 0, 5, 1, 0, 0, -5, 1, 0, 0, 30, 0};
    SetCullingGroupSpheres(*group, spheres, 3);
    const float distances[] = {10, 20};
    SetCullingGroupDistances(*group, distances, 2, false);
    SetCullingGroupTargetCamera(*group, 7);

    // Another camera: bands only, no events.
    UpdateCullingGroups(8, kPlanes, 2);
    EXPECT_TRUE(s_Sent.empty());
    EXPECT_EQ(GetCullingGroupState(*group, 2), 2) << "30 away is beyond both thresholds";

    // The target camera: the sphere in front becomes visible (first list); the one at 30 is
    // in the frustum but past the last band, so it stays invisible and only its band changed.
    UpdateCullingGroups(7, kPlanes, 2);
    ASSERT_EQ(s_Sent.size(), 2u);
    ASSERT_EQ(s_Sent[0].size(), 1u);
    EXPECT_EQ(s_Sent[0][0].index, 0);
    EXPECT_EQ(s_Sent[0][0].currentState, kCullingGroupVisible);
    ASSERT_EQ(s_Sent[1].size(), 1u);
    EXPECT_EQ(s_Sent[1][0].index, 2);
    EXPECT_EQ(s_Sent[1][0].currentState, 2);

    // Nothing changed: both lists are sent, empty.
    s_Sent.clear();
    UpdateCullingGroups(7, kPlanes, 2);
    ASSERT_EQ(s_Sent.size(), 2u);
    EXPECT_TRUE(s_Sent[0].empty() && s_Sent[1].empty());
    DestroyCullingGroup(group);
    SetCullingGroupEventSink(nullptr);
}

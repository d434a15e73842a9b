// The fixed component rules by class: what a class requires, what it excludes,
// and which classes may sit on one game object more than once.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject/ComponentRequirements.h"

namespace
{
std::vector<int32_t> List(const dynamic_array<int32_t>& a) { return std::vector<int32_t>(a.begin(), a.end()); }

TEST(ComponentRequirements, RulesKeepTheirOrderAndUnknownClassesHaveNone)
{
    struct Case
    {
        int32_t classID;
        std::vector<int32_t> required, conflicting;
    };
    const Case cases[] = {
        {102, {4, 23}, {33}},                    // text mesh: transform, then mesh renderer
        {57, {54}, {50, 53, 230}},               // joint needs a rigidbody, excludes the 2D bodies
        {230, {4, 50}, {54, 56, 57, 75}},
        {248, {}, {54, 56, 248}},                // excludes itself
        {223, {224}, {}},
        {9999, {}, {}},                          // no rule, and outside the class range
        {-1, {}, {}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(List(GetRequiredComponentClasses(c.classID)), c.required) << c.classID;
        EXPECT_EQ(List(GetConflictingComponentClasses(c.classID)), c.conflicting) << c.classID;
    }
}

TEST(ComponentRequirements, OnlyListedClassesMayRepeat)
{
    for (int32_t id : {82, 114, 153, 247, 65})
        EXPECT_TRUE(AllowsMultipleComponents(id)) << id;
    for (int32_t id : {20, 4, 54, 223, -1})
        EXPECT_FALSE(AllowsMultipleComponents(id)) << id;
}
} // namespace

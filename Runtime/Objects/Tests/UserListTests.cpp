#include <gtest/gtest.h>

#include "Runtime/Objects/UserList.h"

TEST(UserList, LinksAreKnownToBothEndsAndSurviveRemoval)
{
    UserList asset(nullptr);
    UserListNode a(nullptr), b(nullptr), c(nullptr);
    asset.AddUser(a);
    asset.AddUser(b);
    asset.AddUser(c);
    EXPECT_EQ(b.GetIndex(), 1);
    // Removal swaps in the last entry and fixes its position.
    a.Clear();
    EXPECT_FALSE(a.IsInList());
    EXPECT_EQ(asset.GetSize(), 2);
    EXPECT_EQ(c.GetIndex(), 0);
    EXPECT_EQ(b.GetIndex(), 1);
    // A node moves from one list to another.
    UserList other(nullptr);
    other.AddUser(c);
    EXPECT_EQ(asset.GetSize(), 1);
    EXPECT_EQ(b.GetIndex(), 0);
    EXPECT_EQ(c.GetList(), &other);

    // Two lists link each other; clearing one drops its back entry in the other.
    UserList controller(nullptr);
    asset.AddUser(controller);
    other.AddUser(controller);
    EXPECT_EQ(controller.GetSize(), 2);
    asset.Clear();
    EXPECT_FALSE(b.IsInList());
    EXPECT_EQ(controller.GetSize(), 1);
    EXPECT_EQ(other.GetSize(), 2);
    controller.Clear();
    EXPECT_EQ(other.GetSize(), 1);
    EXPECT_EQ(c.GetIndex(), 0);
}

// The avatar root search over small hierarchies, and the path hash it walks with.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>

#include "Runtime/Animation/AvatarRoot.h"
#include "Runtime/Animation/Rozezaz/Memory.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
uint32_t PathCRC(const char* path) { return ComputeCRC32(path, std::strlen(path)); }

// A skeleton of (path, parent) nodes; node 0 is the root with the empty path.
struct PathSkeleton
{
    rozezaz::memory::ChainedAllocator alloc{4096};
    rozezaz::skeleton::Skeleton skeleton;
    PathSkeleton(std::initializer_list<std::pair<const char*, int32_t>> nodes)
    {
        const uint32_t n = static_cast<uint32_t>(nodes.size());
        rozezaz::skeleton::Node* node = alloc.ConstructArray<rozezaz::skeleton::Node>(n, 4);
        uint32_t* id = alloc.ConstructArray<uint32_t>(n, 4);
        uint32_t i = 0;
        for (const auto& [path, parent] : nodes)
        {
            node[i].m_ParentId = parent;
            id[i++] = PathCRC(path);
        }
        skeleton.m_Count = n;
        skeleton.m_Node = node;
        skeleton.m_ID = id;
    }
};

Transform* Make(const char* name, Transform* parent)
{
    const char* const components[] = {"Transform", nullptr};
    GameObject* go = CreateGameObjectWithComponents(name, components);
    Transform* t = go->QueryComponent<Transform>();
    if (parent)
        t->SetParent(parent, false);
    return t;
}

TEST(AvatarRoot, ThePathHashRunsThroughTheSlash)
{
    const uint32_t hips = AppendPathHash(CRC32Begin(), "Hips");
    EXPECT_EQ(CRC32Finish(hips), PathCRC("Hips"));
    EXPECT_EQ(CRC32Finish(AppendPathHash(hips, "Spine")), PathCRC("Hips/Spine"));
}

TEST(AvatarRoot, TheFirstTransformWithTheMostMatchesInPreOrderIsTheRoot)
{
    PathSkeleton s({{"", -1}, {"Hips", 0}, {"Hips/Spine", 1}, {"Hips/Leg", 1}});
    // Top holds two full copies (A, B) and a partial one (C); the first full copy wins.
    Transform* top = Make("Top", nullptr);
    Transform* c = Make("C", top);
    Make("Spine", Make("Hips", c));
    Transform* a = Make("A", top);
    Transform* aHips = Make("Hips", a);
    Make("Leg", aHips);   // another child order: the search wraps round the children
    Make("Spine", aHips);
    Transform* b = Make("B", top);
    Transform* bHips = Make("Hips", b);
    Make("Spine", bHips);
    Make("Leg", bHips);
    EXPECT_EQ(FindAvatarRoot(s.skeleton, nullptr, 0, *top, true), a);
    // From inside a copy: its own holder.
    EXPECT_EQ(FindAvatarRoot(s.skeleton, nullptr, 0, *b, true), b);
    // Nothing matching: no root.
    PathSkeleton other({{"", -1}, {"Pelvis", 0}});
    EXPECT_EQ(FindAvatarRoot(other.skeleton, nullptr, 0, *top, true), nullptr);

    // By names: the transform whose direct children carry the most of the name ids.
    const uint32_t names[] = {PathCRC("Hips"), PathCRC("Spine"), PathCRC("Leg")};
    EXPECT_EQ(FindAvatarRoot(s.skeleton, names, 3, *top, false), aHips);
    // A tie keeps the earlier: C and its Hips match one name each.
    EXPECT_EQ(FindAvatarRoot(s.skeleton, names, 3, *c, false), c);
    DestroyGameObjectHierarchy(top->GetGameObject());
}
} // namespace

/*
 * Builds, upgrades and checks the index arrays that tie an avatar skeleton to its human skeleton
 * and its root-motion skeleton. Nodes are matched by their ids, and -1 in an array marks a node
 * without a counterpart. Creation fills the arrays from skeletons handed in by the caller, while a
 * read by stored type tree ends in the version conversion, which supplies what older data lacks.
 * The human map has to exist before its reverse, which is derived from it.
 */
#include "Runtime/Animation/Rozezaz/AvatarConstant.h"

#include <new>

#include "Runtime/Serialize/TransferRegistries.h"

namespace rozezaz
{
namespace animation
{
namespace
{
// Callers store an array and its count only for a non-null result, and only after writing every
// entry, so a null result leaves an empty pair behind.
int32_t* NewIndexArray(uint32_t count, memory::Allocator& allocator)
{
    if (count == 0)
        return nullptr;
    int32_t* items = allocator.ConstructArray<int32_t>(count, 4);
    return items;
}

// Requires a non-null m_Human, which both callers test first. The map runs from human node to
// avatar node and the reverse runs back: with three avatar nodes, a map of {2, -1} gives a reverse
// of {-1, -1, 0}.
void BuildHumanIndices(AvatarConstant& c, memory::Allocator& allocator)
{
    const human::Human& h = *c.m_Human;
    const skeleton::Skeleton* hs = h.m_Skeleton.Get();
    const skeleton::Skeleton* as = c.m_AvatarSkeleton.Get();
    const uint32_t humanCount = hs ? hs->m_Count : 0;
    // Cleared up front so that a missing skeleton or a null array cannot leave an old count beside
    // a null pointer.
    c.m_HumanSkeletonIndexCount = 0;
    c.m_HumanSkeletonIndexArray = nullptr;
    if (int32_t* map = NewIndexArray(humanCount, allocator))
    {
        for (uint32_t i = 0; i < humanCount; ++i)
            map[i] = as ? skeleton::SkeletonFindNode(*as, hs->m_ID[i]) : -1;
        c.m_HumanSkeletonIndexArray = map;
        c.m_HumanSkeletonIndexCount = humanCount;
    }
    const uint32_t avatarCount = as ? as->m_Count : 0;
    c.m_HumanSkeletonReverseIndexCount = 0;
    c.m_HumanSkeletonReverseIndexArray = nullptr;
    if (int32_t* reverse = NewIndexArray(avatarCount, allocator))
    {
        // The loop after this one writes only avatar nodes that some human node maps to, so the
        // rest need their -1 here.
        for (uint32_t j = 0; j < avatarCount; ++j)
            reverse[j] = -1;
        for (uint32_t i = 0; i < c.m_HumanSkeletonIndexCount; ++i)
        {
            const int32_t j = c.m_HumanSkeletonIndexArray[i];
            // Skips unmatched human nodes. If two human nodes map to the same avatar node, the
            // later one wins.
            if (j >= 0 && static_cast<uint32_t>(j) < avatarCount)
                reverse[j] = static_cast<int32_t>(i);
        }
        c.m_HumanSkeletonReverseIndexArray = reverse;
        c.m_HumanSkeletonReverseIndexCount = avatarCount;
    }
}
} // namespace

// Stores the given pointers without copying what they point to, and returns null when the record
// cannot be constructed.
AvatarConstant* CreateAvatarConstant(skeleton::Skeleton* skeleton, skeleton::SkeletonPose* skeletonPose, skeleton::SkeletonPose* defaultPose,
                                     human::Human* human, skeleton::Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
                                     const math::xform& rootMotionBoneX, memory::Allocator& allocator)
{
    AvatarConstant* c = allocator.Construct<AvatarConstant>(16);
    if (!c)
        return nullptr;
    c->m_AvatarSkeleton = skeleton;
    c->m_AvatarSkeletonPose = skeletonPose;
    c->m_DefaultPose = defaultPose;
    c->m_Human = human;
    c->m_RootMotionSkeleton = rootMotionSkeleton;
    c->m_RootMotionBoneIndex = rootMotionBoneIndex;
    c->m_RootMotionBoneX = rootMotionBoneX;
    // The human takes precedence: when there is one, the root-motion skeleton is still stored but
    // gets no index array.
    if (human)
        BuildHumanIndices(*c, allocator);
    else if (rootMotionBoneIndex != -1 && rootMotionSkeleton)
    {
        const uint32_t n = rootMotionSkeleton->m_Count;
        if (int32_t* map = NewIndexArray(n, allocator))
        {
            for (uint32_t i = 0; i < n; ++i)
                map[i] = skeleton ? skeleton::SkeletonFindNode(*skeleton, rootMotionSkeleton->m_ID[i]) : -1;
            c->m_RootMotionSkeletonIndexArray = map;
            c->m_RootMotionSkeletonIndexCount = n;
        }
    }
    return c;
}

// The index arrays go first because their addresses are read from the record itself.
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator)
{
    if (!constant)
        return;
    allocator.Destroy(constant->m_HumanSkeletonIndexArray.Get());
    allocator.Destroy(constant->m_HumanSkeletonReverseIndexArray.Get());
    allocator.Destroy(constant->m_RootMotionSkeletonIndexArray.Get());
    allocator.Destroy(constant);
}

void RegisterAvatarConstantRenames()
{
    // The second name of each pair is the one AvatarConstant::Transfer uses for the field.
    RegisterAllowedFieldRename("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterAllowedFieldRename("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}

// False means there is no human and nothing was touched. True means the build ran, even if an
// empty skeleton left the arrays empty.
bool AvatarConstantBuildHumanIndices(AvatarConstant& constant, memory::Allocator& allocator)
{
    if (constant.m_Human.IsNull())
        return false;
    BuildHumanIndices(constant, allocator);
    return true;
}

// The flags overlap: data stored as version 1 sets both and takes both steps, version 2 takes only
// the second, and version 3 neither. Without an allocator the constant stays as it was read.
void AvatarConstantConvertStoredVersion(AvatarConstant& c, bool storedAtMost1, bool storedAtMost2, memory::Allocator* allocator)
{
    if (!allocator)
        return;
    const skeleton::Skeleton* as = c.m_AvatarSkeleton.Get();
    if (storedAtMost1 && c.m_RootMotionBoneIndex != -1 && as)
    {
        skeleton::Skeleton* copy = skeleton::SkeletonCreate(as->m_Count, as->m_AxesCount, *allocator);
        if (copy && copy->m_Count == as->m_Count && copy->m_AxesCount == as->m_AxesCount)
        {
            // The root-motion skeleton becomes a full copy of the avatar skeleton, so its index
            // map below is the identity, {0, 1, 2} for three nodes.
            skeleton::SkeletonCopy(*as, *copy);
            c.m_RootMotionSkeleton = copy;
            skeleton::SkeletonPose* pose = skeleton::SkeletonPoseCreate(*copy, *allocator);
            if (pose && c.m_AvatarSkeletonPose)
                skeleton::SkeletonPoseCopy(*c.m_AvatarSkeletonPose, *pose);
            c.m_RootMotionSkeletonPose = pose;
            c.m_RootMotionSkeletonIndexCount = 0;
            c.m_RootMotionSkeletonIndexArray = nullptr;
            if (int32_t* map = NewIndexArray(as->m_Count, *allocator))
            {
                for (uint32_t i = 0; i < as->m_Count; ++i)
                    map[i] = static_cast<int32_t>(i);
                c.m_RootMotionSkeletonIndexArray = map;
                c.m_RootMotionSkeletonIndexCount = as->m_Count;
            }
        }
    }
    // Derives only the reverse array, from the human map as stored, with no new id lookup.
    // Transfer has already zeroed the count of a null map, so the loop below does not read through
    // a null pointer.
    if (storedAtMost2 && c.isHuman())
    {
        const uint32_t avatarCount = as ? as->m_Count : 0;
        c.m_HumanSkeletonReverseIndexCount = 0;
        c.m_HumanSkeletonReverseIndexArray = nullptr;
        if (int32_t* reverse = NewIndexArray(avatarCount, *allocator))
        {
            for (uint32_t j = 0; j < avatarCount; ++j)
                reverse[j] = -1;
            for (uint32_t i = 0; i < c.m_HumanSkeletonIndexCount; ++i)
            {
                const int32_t j = c.m_HumanSkeletonIndexArray[i];
                if (j >= 0 && static_cast<uint32_t>(j) < avatarCount)
                    reverse[j] = static_cast<int32_t>(i);
            }
            c.m_HumanSkeletonReverseIndexArray = reverse;
            c.m_HumanSkeletonReverseIndexCount = avatarCount;
        }
    }
}

namespace
{
// Accepts -1 and 0 up to limit - 1: with a limit of 3, the values -1, 0 and 2 pass while -2 and 3
// fail. The sign is tested before the cast, which would turn -1 into a huge unsigned number.
bool IndicesInside(const int32_t* items, uint32_t count, uint32_t limit)
{
    for (uint32_t i = 0; i < count; ++i)
        if (items[i] < -1 || (items[i] >= 0 && static_cast<uint32_t>(items[i]) >= limit))
            return false;
    return true;
}

bool ParentsInside(const skeleton::Skeleton* s)
{
    if (!s)
        return true;
    for (uint32_t i = 0; i < s->m_Count; ++i)
    {
        const int32_t p = s->m_Node[i].m_ParentId;
        // A parent index must be below the node's own, which rules out cycles and lets a pass in
        // ascending order meet parents first. Node 0 can therefore only have -1.
        if (p < -1 || p >= static_cast<int32_t>(i))
            return false;
        const int32_t a = s->m_Node[i].m_AxesId;
        if (a < -1 || (a >= 0 && static_cast<uint32_t>(a) >= s->m_AxesCount))
            return false;
    }
    return true;
}
} // namespace

// The result is a string literal describing the first failed check, so the caller must not free
// it.
const char* AvatarConstantCheckIndices(const AvatarConstant& c)
{
    const uint32_t avatarCount = c.m_AvatarSkeleton ? c.m_AvatarSkeleton->m_Count : 0;
    if (!ParentsInside(c.m_AvatarSkeleton.Get()) || !ParentsInside(c.m_RootMotionSkeleton.Get()))
        return "a skeleton node's parent does not come before it";
    // An absent avatar or default pose is accepted; a present one must have exactly as many
    // entries as the avatar skeleton, or zero without a skeleton.
    if (c.m_AvatarSkeletonPose && c.m_AvatarSkeletonPose->m_Count != avatarCount)
        return "the avatar pose does not match the avatar skeleton";
    if (c.m_DefaultPose && c.m_DefaultPose->m_Count != avatarCount)
        return "the default pose does not match the avatar skeleton";
    if (c.m_RootMotionBoneIndex < -1 || (c.m_RootMotionBoneIndex >= 0 && static_cast<uint32_t>(c.m_RootMotionBoneIndex) >= avatarCount))
        return "the root-motion bone lies outside the avatar skeleton";
    if (const human::Human* h = c.m_Human.Get())
    {
        const skeleton::Skeleton* hs = h->m_Skeleton.Get();
        const uint32_t humanCount = hs ? hs->m_Count : 0;
        if (!ParentsInside(hs))
            return "a human skeleton node's parent does not come before it";
        // An empty or missing human skeleton skips all the checks in this block, including those
        // of bones, hands and colliders.
        if (humanCount > 0)
        {
            // Each array is as long as its own skeleton but is limited by the other one: with 2
            // human and 3 avatar nodes, the map holds 2 values below 3 and the reverse 3 values
            // below 2.
            if (c.m_HumanSkeletonIndexCount != humanCount || !IndicesInside(c.m_HumanSkeletonIndexArray.Get(), c.m_HumanSkeletonIndexCount, avatarCount))
                return "the human index array does not match the skeletons";
            if (c.m_HumanSkeletonReverseIndexCount != avatarCount ||
                !IndicesInside(c.m_HumanSkeletonReverseIndexArray.Get(), c.m_HumanSkeletonReverseIndexCount, humanCount))
                return "the human reverse index array does not match the skeletons";
            // Unlike the avatar poses, this one is mandatory.
            if (!h->m_SkeletonPose || h->m_SkeletonPose->m_Count != humanCount)
                return "the human pose does not match the human skeleton";
            if (!IndicesInside(h->m_HumanBoneIndex, human::kLastBone, humanCount))
                return "a human bone lies outside the human skeleton";
            for (const OffsetPtr<human::Hand>* hand : {&h->m_LeftHand, &h->m_RightHand})
                if (hand->Get() && !IndicesInside(hand->Get()->m_HandBoneIndex, human::Hand::kBones, humanCount))
                    return "a finger bone lies outside the human skeleton";
            if (!IndicesInside(h->m_ColliderIndex, human::kLastBone, h->m_ColliderCount))
                return "a bone collider lies outside the collider array";
        }
    }
    if (c.m_RootMotionSkeletonIndexCount && !IndicesInside(c.m_RootMotionSkeletonIndexArray.Get(), c.m_RootMotionSkeletonIndexCount, avatarCount))
        return "the root-motion index array lies outside the avatar skeleton";
    // An empty map passes even beside a root-motion skeleton, which is the state creation leaves
    // for a human.
    if (c.m_RootMotionSkeletonIndexCount && (!c.m_RootMotionSkeleton || c.m_RootMotionSkeletonIndexCount != c.m_RootMotionSkeleton->m_Count))
        return "the root-motion index array does not match its skeleton";
    return nullptr;
}
} // namespace animation
} // namespace rozezaz

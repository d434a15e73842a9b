/*
 * Scores the start transform and its descendants against a skeleton and returns the best one. The
 * hierarchy is flattened once in pre-order and the skeleton's child lists are built once, then
 * shared by all path scores. Paths are compared as CRCs that grow by one name per level, so no
 * path string is built.
 */
#include "Runtime/Animation/AvatarRoot.h"

#include <cstring>
#include <vector>

#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

// Takes and returns an unfinished CRC, so adding "Hips" and then "Spine" gives the running hash of
// "Hips/Spine".
uint32_t AppendPathHash(uint32_t running, const char* name)
{
    if (running != CRC32Begin())
        running = CRC32Update(running, "/", 1);
    return CRC32Update(running, name, std::strlen(name));
}

namespace
{
const char* NameOf(const Transform& t)
{
    const GameObject* go = t.GetGameObjectPtr();
    return go ? go->GetName() : "";
}

// Children of each skeleton node, listed once per search (a node's parent is below it).
struct NodeChildren
{
    // The children of node p are items[first[p]] up to, but not including, items[first[p + 1]].
    // Parents -1, 0, 0, 1 give first = 0, 2, 3, 3, 3 and items = 1, 2, 3.
    std::vector<uint32_t> first, items;
    explicit NodeChildren(const rozezaz::skeleton::Skeleton& s)
    {
        const uint32_t n = s.m_Node.IsNull() ? 0 : s.m_Count;
        std::vector<uint32_t> count(n + 1, 0);
        for (uint32_t j = 1; j < n; ++j)
        {
            const int32_t p = s.m_Node[j].m_ParentId;
            if (p >= 0 && static_cast<uint32_t>(p) < j)
                ++count[static_cast<uint32_t>(p)];
        }
        first.assign(n + 1, 0);
        for (uint32_t j = 0; j < n; ++j)
            first[j + 1] = first[j] + count[j];
        items.resize(first[n]);
        std::vector<uint32_t> at(first.begin(), first.end() - 1);
        for (uint32_t j = 1; j < n; ++j)
        {
            // This must be the same test as in the counting pass, or the nodes written would not
            // fit the room counted for them.
            const int32_t p = s.m_Node[j].m_ParentId;
            if (p >= 0 && static_cast<uint32_t>(p) < j)
                items[at[static_cast<uint32_t>(p)]++] = j;
        }
    }
};

// Matches below `top` against the skeleton from node 0, walking down both trees
// with a stack of its own (a stored skeleton may be deep).
uint32_t CountPathMatches(Transform& top, const rozezaz::skeleton::Skeleton& s, const NodeChildren& children)
{
    if (s.m_ID.IsNull() || s.m_Count == 0)
        return 0;
    struct Frame
    {
        Transform* transform;
        uint32_t node;
        uint32_t running;
    };
    // Node 0 stands for the candidate itself, whose name is neither hashed nor scored.
    std::vector<Frame> stack{{&top, 0u, CRC32Begin()}};
    uint32_t score = 0;
    while (!stack.empty())
    {
        const Frame f = stack.back();
        stack.pop_back();
        const int childCount = static_cast<int>(f.transform->GetChildCount());
        int k = 0;
        for (uint32_t c = children.first[f.node]; c < children.first[f.node + 1]; ++c)
        {
            const uint32_t j = children.items[c];
            for (int tried = 0; tried < childCount; ++tried)
            {
                // The search starts after as many children as have matched so far, so siblings in
                // skeleton order hit on the first try; wrapping round still finds those in another
                // order.
                Transform* child = f.transform->GetChild((k + tried) % childCount);
                const uint32_t running = AppendPathHash(f.running, NameOf(*child));
                // Only a finished copy is compared; the running value is kept for the level below.
                if (CRC32Finish(running) != s.m_ID[j])
                    continue;
                ++score;
                ++k;
                stack.push_back({child, j, running});
                break;
            }
        }
    }
    return score;
}

// Looks at direct children only; an identifier listed twice scores twice.
uint32_t CountNameMatches(const Transform& t, const uint32_t* nameIDs, uint32_t count)
{
    uint32_t score = 0;
    for (size_t c = 0; c < t.GetChildCount(); ++c)
    {
        const char* name = NameOf(*t.GetChild(static_cast<int>(c)));
        const uint32_t id = ComputeCRC32(name, std::strlen(name));
        for (uint32_t i = 0; i < count; ++i)
            score += nameIDs[i] == id ? 1u : 0u;
    }
    return score;
}

void Collect(Transform& t, std::vector<Transform*>& out)
{
    std::vector<Transform*> stack{&t};
    while (!stack.empty())
    {
        Transform* x = stack.back();
        stack.pop_back();
        out.push_back(x);
        // Children are pushed last to first so that they are popped in their own order.
        for (size_t c = x->GetChildCount(); c-- > 0;)
            stack.push_back(x->GetChild(static_cast<int>(c)));
    }
}
} // namespace

Transform* FindAvatarRoot(const rozezaz::skeleton::Skeleton& skeleton, const uint32_t* nameIDs, uint32_t nameIDCount, Transform& start, bool matchByPath)
{
    std::vector<Transform*> all;
    all.reserve(2 * static_cast<size_t>(skeleton.m_Count));
    Collect(start, all);
    const NodeChildren children(skeleton);
    Transform* best = nullptr;
    uint32_t bestScore = 0;
    for (size_t i = 0; i < all.size(); ++i)
    {
        const uint32_t score = matchByPath ? CountPathMatches(*all[i], skeleton, children) : CountNameMatches(*all[i], nameIDs, nameIDs ? nameIDCount : 0);
        // A tie keeps the earlier transform, and a score of 0 is never taken, so no match leaves
        // null.
        if (score > bestScore)
            best = all[i], bestScore = score;
        // Descendants follow their ancestor in the list, so later candidates have fewer transforms
        // below them than are left here. With 10 transforms, i = 3 leaves 6, and a score of 6 ends
        // the search.
        if (best && bestScore >= all.size() - i - 1)
            break;
    }
    return best;
}

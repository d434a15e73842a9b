#pragma once
// Depth-first walks over the game objects of a transform hierarchy. Stored data
// decides how deep a hierarchy is, so the walk keeps its own stack.
#include <cstdint>
#include <vector>

#include "Runtime/Objects/Transform/Transform.h"

// enter(go, state) runs when a game object is reached and answers whether to go
// below it; leave(go, state) runs after its children, with the state enter set.
// Children are read one at a time, after the callbacks of the one before, as the
// callbacks may change the hierarchy.
template <class Enter, class Leave>
void WalkGameObjectHierarchy(GameObject& root, Enter&& enter, Leave&& leave)
{
    struct Frame
    {
        GameObject* go;
        size_t nextChild;
        uint8_t state;
    };
    // Most hierarchies are shallow: their frames stay here, and only a deeper one
    // spills into the heap (every SetActive walks its object's hierarchy).
    constexpr size_t kInline = 16;
    Frame frames[kInline];
    std::vector<Frame> deeper;
    size_t depth = 0;
    auto push = [&](const Frame& f) {
        if (depth < kInline)
            frames[depth] = f;
        else
            deeper.push_back(f);
        ++depth;
    };
    uint8_t state = 0;
    if (!enter(root, state))
        return;
    push(Frame{&root, 0, state});
    while (depth != 0)
    {
        Frame& f = depth <= kInline ? frames[depth - 1] : deeper.back();
        Transform* t = f.go->GetTransform();
        if (t && f.nextChild < t->GetChildCount())
        {
            Transform* child = t->GetChild(int(f.nextChild++));
            GameObject* go = child ? child->GetGameObjectPtr() : nullptr;
            state = 0;
            if (go && enter(*go, state))
                push(Frame{go, 0, state});
        }
        else
        {
            const Frame done = f;
            if (depth > kInline)
                deeper.pop_back();
            --depth;
            leave(*done.go, done.state);
        }
    }
}

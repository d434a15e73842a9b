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
    std::vector<Frame> stack;
    uint8_t state = 0;
    if (!enter(root, state))
        return;
    stack.push_back(Frame{&root, 0, state});
    while (!stack.empty())
    {
        Frame& f = stack.back();
        Transform* t = f.go->GetTransform();
        if (t && f.nextChild < t->GetChildCount())
        {
            Transform* child = t->GetChild(int(f.nextChild++));
            GameObject* go = child ? child->GetGameObjectPtr() : nullptr;
            state = 0;
            if (go && enter(*go, state))
                stack.push_back(Frame{go, 0, state});
        }
        else
        {
            const Frame done = f;
            stack.pop_back();
            leave(*done.go, done.state);
        }
    }
}

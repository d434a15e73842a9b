/*
 * Keeps the hooks through which other code reaches the animation module, plain globals that stay
 * null until a setter stores something, and hashes transform paths.
 */
#include "Runtime/Camera/AnimationModule.h"

#include <cstring>
#include <vector>

#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
IAnimation* s_Animation = nullptr;
AnimatorSkinningJobFunc s_SkinningJob = nullptr;
FindAnimatorFunc s_FindAnimator = nullptr;
} // namespace

IAnimation* GetIAnimation() { return s_Animation; }
void SetIAnimation(IAnimation* module) { s_Animation = module; }
AnimatorSkinningJobFunc GetAnimatorSkinningJob() { return s_SkinningJob; }
void SetAnimatorSkinningJob(AnimatorSkinningJobFunc job) { s_SkinningJob = job; }
FindAnimatorFunc GetFindAnimatorForGameObject() { return s_FindAnimator; }
void SetFindAnimatorForGameObject(FindAnimatorFunc find) { s_FindAnimator = find; }

// Gathers the nodes leaf first, then feeds their names to the CRC from the top down: for b under a
// under the ancestor, the chain is {b, a} and the hashed text is "a/b".
uint32_t TransformPathHash(const Transform& transform, const Transform& ancestor)
{
    std::vector<const Transform*> chain;
    // If the ancestor is not above the transform, the walk ends at the root and the whole path is
    // hashed.
    for (const Transform* t = &transform; t && t != &ancestor; t = t->GetParent())
        chain.push_back(t);
    uint32_t crc = CRC32Begin();
    for (size_t i = chain.size(); i-- > 0;)
    {
        if (i + 1 != chain.size())
            crc = CRC32Update(crc, "/", 1);
        const GameObject* go = chain[i]->GetGameObjectPtr();
        const char* name = go ? go->GetName() : "";
        crc = CRC32Update(crc, name, std::strlen(name));
    }
    return CRC32Finish(crc);
}

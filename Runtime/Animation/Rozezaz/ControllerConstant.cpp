/*
 * Replaces the clip ids of a state's blend tree nodes in place, passing over null trees and nodes.
 */
#include "Runtime/Animation/Rozezaz/ControllerConstant.h"

namespace rozezaz
{
namespace statemachine
{
void StateConstantConvertLeafInfo(StateConstant& state, const LeafInfoConstant* leaves, uint32_t leafCount)
{
    for (uint32_t t = 0; t < state.m_BlendTreeCount; ++t)
    {
        const animation::BlendTreeConstant* tree = state.m_BlendTreeConstantArray[t].Get();
        if (!tree)
            continue;
        for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
        {
            animation::BlendTreeNodeConstant* node = tree->m_NodeArray[n].Get();
            if (!node)
                continue;
            // Every match is tested against the value the node was stored with.
            const uint32_t stored = node->m_ClipID;
            // With index offset 10 and ids {7, 9}, a stored 9 is found at position 1 and becomes
            // 11. An id in no leaf list stays as it was.
            for (uint32_t k = 0; k < leafCount; ++k)
                for (uint32_t l = 0; l < leaves[k].m_Count; ++l)
                    if (leaves[k].m_IDArray[l] == stored)
                        node->m_ClipID = leaves[k].m_IndexOffset + l;
        }
    }
}
} // namespace statemachine
} // namespace rozezaz

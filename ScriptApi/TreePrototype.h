#pragma once
// A kind of tree of a terrain: the prefab its trees are made from. It holds a
// reference, so it is a class here and never travels to the engine as bytes.
#include "ScriptApi/GameObject.h"

namespace OrvanEngine
{
class TreePrototype : public ScriptObject
{
public:
    Ref<GameObject> get_prefab() const { return m_Prefab; }
    float get_bendFactor() const { return m_BendFactor; }

    Ref<GameObject> m_Prefab;
    float m_BendFactor = 0.0f;
};
} // namespace OrvanEngine

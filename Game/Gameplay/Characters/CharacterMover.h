#pragma once
// The behaviour that carries a character's game object: the character's
// coroutines run on it and its transform is the character's position.
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class Character;

class CharacterMover : public OrvanEngine::MonoBehaviour
{
public:
    // The character is owned by the pool; the mover only refers to it.
    Character* get_Character() const { return m_Character; }
    void set_Character(Character* character) { m_Character = character; }
    OrvanEngine::Ref<OrvanEngine::Transform> get_Transform() { return get_transform(); }

private:
    Character* m_Character = nullptr;
};
} // namespace Game

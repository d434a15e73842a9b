/*
 * Makes and tears down the pairs of character and scene object that the pool hands out. Create
 * ties the two together, the mover holding a plain pointer to the character and the character a
 * reference to the mover. Recycle hands back just the scene object and leaves that tie in place,
 * while Destroy cuts it on both sides.
 */
#include "Game/Gameplay/Characters/CharacterPoolFactory.h"

#include "Game/Base/Errors.h"
#include "Game/CoreServices/GameObjectFactory.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"

namespace Game
{
CharacterPoolFactory::CharacterPoolFactory(OrvanEngine::Ref<OrvanEngine::Transform> parent, int32_t layer)
    : m_Objects(std::make_shared<Core::GameObjectFactory>(std::string(), std::move(parent), layer))
{
}

int32_t& CharacterPoolFactory::RunningNumber()
{
    static int32_t number = 0;
    return number;
}

CharacterRef CharacterPoolFactory::Create()
{
    auto character = std::make_shared<Character>();
    OrvanEngine::Ref<OrvanEngine::GameObject> go = Deref(m_Objects.get()).Create();
    Deref(go).set_name(std::string(kNameFormat) + std::to_string(RunningNumber()++));
    OrvanEngine::Ref<CharacterMover> mover = go->AddComponent<CharacterMover>();
    Deref(mover).set_Character(character.get());
    character->Mover = mover;
    go->SetActive(false);
    return character;
}

void CharacterPoolFactory::Recycle(const CharacterRef& character)
{
    Deref(m_Objects.get()).Recycle(Deref(Deref(character.get()).Mover).get_gameObject());
}

void CharacterPoolFactory::Destroy(const CharacterRef& character)
{
    Character& c = Deref(character.get());
    OrvanEngine::Ref<CharacterMover> mover = c.Mover;
    // Cleared before the object goes, so a mover still referenced elsewhere is not left pointing
    // at a character that may be freed.
    Deref(mover).set_Character(nullptr);
    Deref(m_Objects.get()).Destroy(mover->get_gameObject());
    c.Mover = nullptr;
}
} // namespace Game

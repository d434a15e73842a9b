#include "Game/Gameplay/Characters/CharacterLook.h"

#include "Game/Base/Errors.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"

namespace Game
{
std::string CharacterLook::ChildName(const Character& character)
{
    const CharacterPrototype* prototype = character.Prototype.get();
    if (!prototype || IsNullOrEmpty(prototype->AssetNames[0]))
        return std::string();
    return kChildPrefix + *prototype->AssetNames[0];
}

void CharacterLook::Dress(Character& character)
{
    // The model is the character's view now (the scene view manager's); a body keeps no
    // look of its own, and one left on it from before is dropped.
    OrvanEngine::Ref<OrvanEngine::Transform> body = Deref(Deref(character.Mover).get_gameObject()).get_transform();
    const std::string prefix = kChildPrefix;
    // From the last child: destroying one shifts those after it.
    for (int32_t i = body->get_childCount() - 1; i >= 0; --i)
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> child = body->GetChild(i)->get_gameObject();
        if (OrvanEngine::ToUTF8(child->get_name()).compare(0, prefix.size(), prefix) == 0)
            OrvanEngine::Object::DestroyImmediate(child);
    }
}
} // namespace Game

#include "Game/Gameplay/Characters/CharacterLook.h"

#include "Game/Base/Errors.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Gameplay/Characters/CharacterAnimationDriver.h"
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
    OrvanEngine::Ref<OrvanEngine::Transform> body = Deref(Deref(character.Mover).get_gameObject()).get_transform();
    const std::string wanted = ChildName(character);
    const std::string prefix = kChildPrefix;
    bool kept = false;
    // From the last child: destroying one shifts those after it.
    for (int32_t i = body->get_childCount() - 1; i >= 0; --i)
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> child = body->GetChild(i)->get_gameObject();
        const std::string name = OrvanEngine::ToUTF8(child->get_name());
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        if (!kept && name == wanted)
        {
            kept = true;
            // A pooled body serving the same kind again: its animator starts over.
            if (OrvanEngine::Ref<CharacterAnimationDriver> driver = child->GetComponent<CharacterAnimationDriver>())
                driver->Begin(character.Name);
        }
        else
            OrvanEngine::Object::DestroyImmediate(child);
    }
    if (kept || wanted.empty())
        return;
    const std::string path = kFolder + wanted.substr(prefix.size());
    OrvanEngine::Ref<OrvanEngine::GameObject> prefab = SoftCast<OrvanEngine::GameObject>(ResourceUtil::LoadAny(path));
    if (!prefab)
        return;
    OrvanEngine::Ref<OrvanEngine::GameObject> look = CastTo<OrvanEngine::GameObject>(OrvanEngine::Object::Instantiate(prefab), "OrvanEngine.GameObject");
    look->set_name(wanted);
    look->get_transform()->SetParent(body, false);
    if (OrvanEngine::Ref<CharacterAnimationDriver> driver = look->GetComponent<CharacterAnimationDriver>())
        driver->Begin(character.Name);
}
} // namespace Game

#include "Game/Gameplay/Characters/CharacterPoolFactory.h"

#include "Game/Base/Errors.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"

namespace Game
{
OrvanEngine::Ref<OrvanEngine::GameObject> EmptyObjectFactory::Create()
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(m_BaseName + " " + std::to_string(m_Counter++));
    OrvanEngine::Ref<OrvanEngine::Transform> parent = m_Parent.Lock();
    if (parent)
        go->get_transform()->SetParent(parent, false);
    else
        OrvanEngine::Object::DontDestroyOnLoad(go);
    if (m_Layer != -1)
        go->set_layer(m_Layer);
    return go;
}

void EmptyObjectFactory::Recycle(const OrvanEngine::Ref<OrvanEngine::GameObject>& object)
{
    OrvanEngine::GameObject& go = Deref(object);
    OrvanEngine::Ref<OrvanEngine::Transform> t = go.get_transform();
    t->SetParent(m_Parent.Lock(), false);
    t->set_localPosition(OrvanEngine::Vector3::get_zero());
    t->set_localRotation(OrvanEngine::Quaternion::get_identity());
    t->set_localScale(OrvanEngine::Vector3::get_one());
    go.set_tag("Untagged");
    go.SetActive(false);
}

void EmptyObjectFactory::Destroy(const OrvanEngine::Ref<OrvanEngine::GameObject>& object)
{
    if (object)
        OrvanEngine::Object::DestroyImmediate(object);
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
    Deref(mover).set_Character(nullptr);
    Deref(m_Objects.get()).Destroy(mover->get_gameObject());
    c.Mover = nullptr;
}
} // namespace Game

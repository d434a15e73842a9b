#include "Game/Presentation/SceneViews/CharacterView.h"

#include <algorithm>

#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
void CharacterView::Setup(Character* character, bool preview)
{
    m_Character = character;
    m_Mover = character ? character->Mover : OrvanEngine::Ref<CharacterMover>();
    m_CharacterName = character ? character->Name : std::string();
    m_Preview = preview;
    m_Visible = true;
    m_ScaleFrom = m_ScaleTo = 1;
    m_ScaleDuration = m_ScaleElapsed = 0;
}

void CharacterView::Unbind()
{
    m_Character = nullptr;
    m_Mover = nullptr;
    m_CharacterName.clear();
}

bool CharacterView::get_IsBound() const { return m_Character && m_Mover && m_Mover->get_Character() == m_Character; }

void CharacterView::SetVisible(bool visible) { m_Visible = visible; }

void CharacterView::ScaleTo(float size, float duration)
{
    const OrvanEngine::Vector3 now = get_transform()->get_localScale();
    m_ScaleFrom = now.x;
    m_ScaleTo = size;
    m_ScaleElapsed = 0;
    m_ScaleDuration = duration > 0 ? duration : 0;
    if (m_ScaleDuration == 0)
        get_transform()->set_localScale(OrvanEngine::Vector3(size, size, size));
}

void CharacterView::Follow(float delta)
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = get_gameObject();
    const bool bound = get_IsBound();
    const bool show = bound && m_Visible && m_Mover->get_gameObject()->get_activeInHierarchy();
    if (go->get_activeSelf() != show)
        go->SetActive(show);
    if (!show)
        return;
    const OrvanEngine::Ref<OrvanEngine::Transform> body = m_Mover->get_Transform();
    const OrvanEngine::Ref<OrvanEngine::Transform> own = get_transform();
    own->set_position(body->get_position());
    own->set_rotation(body->get_rotation());
    if (m_ScaleDuration > 0 && m_ScaleElapsed < m_ScaleDuration)
    {
        m_ScaleElapsed = std::min(m_ScaleDuration, m_ScaleElapsed + std::max(0.0f, delta));
        const float s = m_ScaleFrom + (m_ScaleTo - m_ScaleFrom) * (m_ScaleElapsed / m_ScaleDuration);
        own->set_localScale(OrvanEngine::Vector3(s, s, s));
    }
}
} // namespace Game

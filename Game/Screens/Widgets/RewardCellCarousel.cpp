/*
 * Copies five cells from a template, then alternately shows a cell and reorders the row from a
 * coroutine. The cell array keeps its order; what changes is the sibling order and an index that
 * picks cells relative to the current step. Awake has to make the cells before data or a rotation
 * can show them. SetData stops the rotation, so StartRotation has to follow it for the row to
 * move.
 */
#include "Game/Screens/Widgets/RewardCellCarousel.h"

#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Menus/MenuBase.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game
{
void RewardCellCarousel::Awake()
{
    m_Rect = get_transform().As<OrvanEngine::RectTransform>();
    if (!Template)
        return;
    const std::string name = Template->get_name() ? Template->get_name()->ToUTF8() : std::string();
    for (int32_t i = 0; i < kCellCount; ++i)
    {
        const OrvanEngine::Ref<OrvanEngine::GameObject> copy = OrvanEngine::Object::Instantiate(Template).As<OrvanEngine::GameObject>();
        if (!copy)
            continue;
        copy->set_name(OrvanEngine::String::New(name + kCopySeparator + std::to_string(i)));
        copy->get_transform()->SetParent(get_transform(), false);
        // The slot stays empty when the copy failed or holds no RewardCell; the code that uses the
        // cells tests for that.
        m_Cells[static_cast<size_t>(i)] = copy->GetComponent<RewardCell>();
        copy->SetActive(false);
    }
    Template->SetActive(false);
}

// Nothing here starts the rotation again when the object is switched back on: StartRotation has to
// be called.
void RewardCellCarousel::OnDisable()
{
    // The engine ends the object's routines; the handle goes with them.
    m_Routine = nullptr;
}

void RewardCellCarousel::SetData(OrvanEngine::Ref<OrvanEngine::ScriptObject> data)
{
    m_Data = std::move(data);
    // Stopped before the cells are reset, so the old routine cannot show a further one afterwards.
    StopRotation();
    for (int32_t i = 0; i < kCellCount; ++i)
        if (const OrvanEngine::Ref<RewardCell>& cell = m_Cells[static_cast<size_t>(i)])
            cell->get_gameObject()->SetActive(i < kShownAtFirst);
}

void RewardCellCarousel::StartRotation()
{
    StopRotation();
    // On an inactive carousel the request is dropped: the handle stays null and get_IsRotating
    // false.
    if (get_isActiveAndEnabled())
        m_Routine = StartCoroutine(Rotate());
}

void RewardCellCarousel::StopRotation()
{
    if (m_Routine)
        StopCoroutine(m_Routine);
    m_Routine = nullptr;
}

OrvanEngine::Ref<RewardCell> RewardCellCarousel::GetCell(int32_t index, int32_t offset) const
{
    // Index 4 with offset 3 gives 7 % 5 = 2. Index 0 with offset -1 gives -1, as C++ keeps the
    // sign, and 5 is added to reach 4. The 64-bit sum cannot overflow.
    const int64_t at = (static_cast<int64_t>(index) + offset) % kCellCount;
    return m_Cells[static_cast<size_t>(at < 0 ? at + kCellCount : at)];
}

void RewardCellCarousel::ShowNext()
{
    // At index 0 this shows cell 3 and at index 1 cell 4, which join cells 0 to 2; later steps
    // find their cell already active.
    if (const OrvanEngine::Ref<RewardCell> cell = GetCell(m_Index, 3))
        cell->get_gameObject()->SetActive(true);
}

void RewardCellCarousel::Turn()
{
    if (const OrvanEngine::Ref<RewardCell> first = GetCell(m_Index, 4))
        first->get_transform()->SetAsFirstSibling();
    if (const OrvanEngine::Ref<RewardCell> last = GetCell(m_Index, 2))
        last->get_transform()->SetAsLastSibling();
    // Moved on after both cells are picked, since they are counted from the old index; 4 wraps to
    // 0.
    m_Index = (m_Index + 1) % kCellCount;
    LogOrder("turns");
}

void RewardCellCarousel::LogOrder(const char* what) const
{
    // The cells' copy numbers in sibling order, a shown cell's with its amount text.
    std::string order;
    const OrvanEngine::Ref<OrvanEngine::Transform> row = get_transform();
    for (int32_t i = 0; row && i < row->get_childCount(); ++i)
    {
        const OrvanEngine::Ref<OrvanEngine::Transform> child = row->GetChild(i);
        // Children that are not cells are left out, and a hidden cell's number gets a minus: a
        // fresh row after SetData reads "0 1 2 3- 4-".
        for (int32_t c = 0; c < kCellCount; ++c)
            if (m_Cells[static_cast<size_t>(c)] && m_Cells[static_cast<size_t>(c)]->get_transform() == child)
                order += (order.empty() ? "" : " ") + std::to_string(c) + (child->get_gameObject()->get_activeSelf() ? "" : "-");
    }
    Log(std::string(kLogPrefix) + what + " to " + order + " (index " + std::to_string(m_Index) + ") at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
}

OrvanEngine::Enumerator RewardCellCarousel::Rotate()
{
    m_Index = 0;
    LogOrder("starts");
    // The first turn comes after 2.0 + 0.75 s, and each later one after a further 0.75 + 2.0 s, so
    // the steps are evenly spaced.
    GAME_RUN_TO_END(WaitSeconds::Create(kFirstWait));
    for (;;)
    {
        ShowNext();
        GAME_RUN_TO_END(WaitSeconds::Create(kShowWait));
        Turn();
        GAME_RUN_TO_END(WaitSeconds::Create(kTurnWait));
    }
}

void RegisterRewardCellCarouselClass(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<RewardCellCarousel>("Game", "RewardCellCarousel")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("Template", &RewardCellCarousel::Template)
        .Method("Awake", &RewardCellCarousel::Awake)
        .Method("OnDisable", &RewardCellCarousel::OnDisable);
}
} // namespace Game

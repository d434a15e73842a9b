#pragma once
// A row of two skills, the two of a row being alternatives: each skill widget shows
// the skill's name and a marker while the active hero uses it. Odd rows show their
// background tinted with the shared odd-row colour; even rows draw none. The cells
// are pooled: their factories make them from a prefab, inactive, under the
// persistent root.
#include <cstdint>
#include <string>

#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Generic/ObjectPool.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class SkillWidget : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "Menus/Heroes/SkillWidget";

    // Set in the prefab; each may be missing.
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::Behaviour> UsedMarker;
    OrvanEngine::Ref<OrvanEngine::Behaviour> Highlight;

    // The skill's display name, upper-cased; its number for a skill the table lacks.
    static std::string DisplayName(int32_t skill);
    // Whether the active hero uses the skill (false without a game or hero).
    static bool IsUsed(int32_t skill);

    void Show(int32_t skill);
    // The name again, the in-use marker from the active hero, the highlight as asked.
    void Refresh(bool highlighted);
    int32_t get_Skill() const { return m_Skill; }

private:
    int32_t m_Skill = 0;
};

class SkillPairCell : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "Menus/Heroes/SkillPairCell";

    OrvanEngine::Ref<SkillWidget> First;
    OrvanEngine::Ref<SkillWidget> Second;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;

    // Shows both skills; the background is on, in the odd-row colour, exactly for an odd row.
    void Setup(int32_t skillA, int32_t skillB, bool oddRow, OrvanEngine::Ref<OrvanEngine::ScriptObject> extraA = nullptr,
               OrvanEngine::Ref<OrvanEngine::ScriptObject> extraB = nullptr);
    void Refresh(bool highlightA, bool highlightB);

    int32_t get_SkillA() const { return m_SkillA; }
    int32_t get_SkillB() const { return m_SkillB; }
    bool get_IsOddRow() const { return m_Odd; }
    const OrvanEngine::Ref<OrvanEngine::ScriptObject>& get_ExtraA() const { return m_ExtraA; }
    const OrvanEngine::Ref<OrvanEngine::ScriptObject>& get_ExtraB() const { return m_ExtraB; }

private:
    int32_t m_SkillA = 0, m_SkillB = 0;
    bool m_Odd = false;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> m_ExtraA, m_ExtraB;
};

// A pool factory of cells of one type: a copy of the prefab (an empty object with
// the cell when the prefab is missing or lacks it), inactive, under the persistent root.
template <class TCell>
class PooledCellFactory final : public IPoolFactory<OrvanEngine::Ref<TCell>>
{
public:
    PooledCellFactory(std::string path, int32_t layer) : m_Objects(std::move(path), layer) {}
    OrvanEngine::Ref<TCell> Create() override
    {
        const OrvanEngine::Ref<OrvanEngine::GameObject> go = m_Objects.Create();
        OrvanEngine::Ref<TCell> cell = go->template GetComponent<TCell>();
        if (!cell)
        {
            if (!go->template GetComponent<OrvanEngine::RectTransform>())
                go->template AddComponent<OrvanEngine::RectTransform>();
            cell = go->template AddComponent<TCell>();
        }
        go->SetActive(false);
        return cell;
    }
    void ReleaseResources() override { m_Objects.ReleaseResources(); }
    void Recycle(const OrvanEngine::Ref<TCell>& cell) override
    {
        if (cell)
            m_Objects.Recycle(cell->get_gameObject());
    }
    void Destroy(const OrvanEngine::Ref<TCell>& cell) override
    {
        if (cell)
            m_Objects.Destroy(cell->get_gameObject());
    }

private:
    Ui::CellPoolFactory m_Objects;
};

// The skill-pair rows' factory (the bootstrap's pool), and one of single skill widgets.
using SkillPairCellFactory = PooledCellFactory<SkillPairCell>;
using SecondCellFactory = PooledCellFactory<SkillWidget>;
using SkillPairCellPool = ObjectPool<OrvanEngine::Ref<SkillPairCell>>;
} // namespace Game

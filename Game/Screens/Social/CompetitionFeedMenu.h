#pragma once
// The competition feed (content 75, in window 27): the latest items of the
// feed of the competition the player's active run belongs to, newest first,
// one striped row each with its text and icon. It fills itself when shown and
// again whenever the competition catalog changes; until a run is active its
// busy indicator stays up and the rows keep what they showed.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Menus/MenuBase.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
namespace App
{
struct CompetitionFeedLine;
}

class CompetitionFeedRow : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;

    void SetStripe(bool even);
    // Server texts are shown as typed: their markup is never obeyed.
    void SetItem(const App::CompetitionFeedLine& line);
};

class CompetitionFeedMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 75;
    static constexpr int32_t kWindowId = 27;
    static constexpr size_t kRowCount = 25;
    static constexpr const char* kTitle = "FEED";
    static constexpr const char* kLogPrefix = "Competition feed: ";

    OrvanEngine::Ref<OrvanEngine::GameObject> BusyIndicator;
    OrvanEngine::Ref<OrvanEngine::Transform> Content;
    OrvanEngine::Ref<OrvanEngine::GameObject> RowTemplate;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnEnable();
    void OnDisable();
    OrvanEngine::Enumerator OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    void OnRefresh() override;
    void OnClosed() override { StopList(); }

    void StartList();
    void StopList();
    void OnCatalogChanged() { StartList(); }
    const std::vector<OrvanEngine::Ref<CompetitionFeedRow>>& get_Rows() const { return m_Rows; }
    int32_t get_Fills() const { return m_Fills; }

private:
    OrvanEngine::Enumerator ListRoutine();
    std::vector<OrvanEngine::Ref<CompetitionFeedRow>> m_Rows;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_List;
    bool m_Subscribed = false;
    int32_t m_Fills = 0;
};
} // namespace Game

#pragma once
// Content 22 in window 28: a titled list of rows under a scroll view, taken from
// the registry's row pool. The opener fills the rows (its Fill callback, run at each
// opening); the content starts at the top, marks the player's offers notice seen
// on each refresh and hands the back key to the opener's callback when there is one.
// The rows go back to the pool when it closes, so reopening never grows the pool.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Game/Menus/MenuBase.h"
#include "Game/Shop/AugmentTabMenu.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Vector2.h"
#include "UILibrary/Controls/ScrollRect.h"

namespace Game
{
class OfferContentsMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 22;
    static constexpr int32_t kWindow = 28;
    static constexpr const char* kTitleKey = "shop.contents.title";
    static constexpr const char* kFrameStyleKey = "frame.list";
    // Canvas units of a row, top to top.
    static constexpr float kRowHeight = 150.0f;
    static constexpr const char* kLogPrefix = "Offer contents: ";

    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        // A number the opener passes along; this content does not read it.
        int64_t Value = 0;
        std::function<void()> OnBack;
        std::function<void()> OnSecond;
        // Fills the rows (AddRow) after the list is emptied and scrolled to the top.
        std::function<void(class OfferContentsMenu&)> Fill;
    };

    // What the content asks of its host window.
    struct FrameSettings
    {
        std::string StyleKey;
        std::string TitleKey;
        std::optional<OrvanEngine::Vector2> PreferredSize;
    };

    OrvanEngine::Ref<OrvanEngine::RectTransform> ListRoot;
    OrvanEngine::Ref<OrvanEngine::UI::ScrollRect> ScrollView;

    int32_t MenuId() const override { return kMenuId; }
    static FrameSettings GetFrameSettings();
    // A record of another type is the invalid-cast error; none opens an empty list.
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    void OnClosed() override;
    bool OnBackPressed() override;
    void OnDestroy();
    // A row from the pool, placed last under the list root and shown; none without a pool.
    OrvanEngine::Ref<EventRowView> AddRow();
    const std::vector<OrvanEngine::Ref<EventRowView>>& get_Rows() const { return m_Rows; }
    int32_t get_Refreshes() const { return m_Refreshes; }
    static std::string GetTitle();

private:
    void ReleaseRows();
    OrvanEngine::Ref<InputParameters> m_Parameters;
    std::vector<OrvanEngine::Ref<EventRowView>> m_Rows;
    int32_t m_Refreshes = 0;
};
} // namespace Game

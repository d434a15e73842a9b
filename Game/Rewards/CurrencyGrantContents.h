#pragma once
// Two contents that pay a currency when the player confirms, each inside a host
// window whose header they set. Content 3 pays currency kind 0 by the player's
// level, then calls its caller's handler or closes. Content 7 pays 5 gems for an
// identifier and records it as claimed: an identifier already claimed pays nothing.
#include <cstdint>
#include <functional>
#include <string>

#include "Game/Config/ConfigEnums.h"
#include "Game/Menus/MenuBase.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class LevelRewardContent : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 3;
    static constexpr CurrencyKind kKind = static_cast<CurrencyKind>(0);
    static constexpr const char* kTitleKey = "levelreward.title";
    static constexpr const char* kLogPrefix = "Level reward: ";

    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        std::function<void()> OnClaimed;
    };

    OrvanEngine::Ref<OrvanEngine::UI::Text> AmountLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> ClaimControl;

    int32_t MenuId() const override { return kMenuId; }
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    // Pays the level's amount once an opening; true when this tap paid.
    bool OnClaimClicked();
    void OnClaimPressed() { OnClaimClicked(); }

private:
    std::function<void()> m_OnClaimed;
    bool m_Claimed = false;
    bool m_Bound = false;
};

class IdRewardContent : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 7;
    static constexpr CurrencyKind kKind = CurrencyKind::Gems;
    static constexpr double kAmount = 5.0;
    static constexpr const char* kTitleKey = "idreward.title";
    static constexpr const char* kLogPrefix = "Gift: ";

    OrvanEngine::Ref<OrvanEngine::UI::Text> AmountLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> ClaimControl;

    int32_t MenuId() const override { return kMenuId; }
    // The parameters are the identifier (a text) or none.
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    // Records the identifier and pays, then closes; an identifier claimed before
    // (or none) pays nothing. True when this tap paid.
    bool OnClaimClicked();
    void OnClaimPressed() { OnClaimClicked(); }
    const std::string& get_Identifier() const { return m_Id; }

private:
    std::string m_Id;
    bool m_Done = false;
    bool m_Bound = false;
};
} // namespace Game

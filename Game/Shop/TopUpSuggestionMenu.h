#pragma once
// Content 31 in window 10: the player is short of gems for a purchase. It shows
// the missing amount and suggests the smallest gem pack of the store that covers
// it (the largest when none does); its button goes to that pack's store entry.
#include <cstdint>
#include <functional>
#include <string>

#include "Game/Config/ContentDefinitions.h"
#include "Game/Menus/MenuBase.h"

namespace Game
{
class ContentPopupMenu;

class TopUpSuggestionMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 31;
    static constexpr const char* kTitleKey = "shop.topup.title";
    static constexpr const char* kBodyKey = "shop.topup.body";
    static constexpr int32_t kStoreWindow = 28, kStoreContent = 27;

    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        std::function<void()> OnBack;
        double RequiredAmount = 0;
    };

    int32_t MenuId() const override { return kMenuId; }
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnClosed() override;
    bool OnBackPressed() override;
    void Buy();

    // The smallest store pack giving at least the amount of currency kind 2; the largest when none does; none without packs.
    static const ContentDefinition* Suggest(double required);
    double get_RequiredAmount() const { return m_Required; }
    const ContentDefinition* get_Product() const { return m_Product; }

private:
    ContentPopupMenu* Host() const;
    void Bind(bool on);
    std::function<void()> m_OnBack;
    double m_Required = 0;
    const ContentDefinition* m_Product = nullptr;
    bool m_Bound = false;
};
} // namespace Game

#pragma once
// Content 20 in window 10: the revive a lost boss fight offers. The window's
// button pays it (a revive token first, else the floor's price in gems) and the
// tutorial runner plays the revive; closing the window declines, and unless the
// popup was forced the floor restarts.
#include <cstdint>
#include <string>

#include "Game/Menus/MenuBase.h"

namespace Game
{
class ContentPopupMenu;

class RevivePopupContent : public MenuBase
{
public:
    static constexpr const char* kTitleKey = "revive.popup.title";
    static constexpr const char* kBodyKey = "revive.popup.body";
    static constexpr const char* kTokensKey = "revive.popup.tokens";

    // Opened with these, the popup is forced: no close control, and declining restarts nothing.
    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        bool Forced = false;
    };

    int32_t MenuId() const override { return 20; }
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    void OnClosed() override;
    bool OnBackPressed() override { return Decline(); }
    bool OnClosePressed() override { return Decline(); }

    // The window's button.
    void Revive();
    // Close or back: true in every case (the press is handled).
    bool Decline();
    // What the currency shortage popup reports: 4 is a free revive, anything else shows this popup again.
    void OnReviveResult(int32_t code);

    bool get_Forced() const { return m_Forced; }
    void set_Forced(bool value) { m_Forced = value; }
    // The button's text as last shown: the price, or the tokens line.
    const std::string& get_ButtonText() const { return m_ButtonText; }

private:
    ContentPopupMenu* Host() const;
    void Bind(bool on);
    bool m_Forced = false;
    bool m_Bound = false;
    std::string m_ButtonText;
};
} // namespace Game

#pragma once
// Two confirmations in window 10 that spend one of the active hero's counters:
// content 52 a kind-1 counter, asking the gameplay state service to act, and
// content 61 a kind-3 counter, starting the player's run of floors. Each one's
// button is usable only while its counter can be spent; a confirm otherwise (a
// stale tap) spends nothing and starts nothing. Both close the window on success.
#include <cstdint>

#include "Game/Menus/MenuBase.h"

namespace Game
{
class ContentPopupMenu;

class CounterConfirmMenu : public MenuBase
{
public:
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    void OnClosed() override;
    bool OnBackPressed() override { return OnCancel(); }
    bool OnClosePressed() override { return OnCancel(); }

    // False while a menu moves; otherwise the window closes.
    bool OnCancel();
    // False while a menu moves or the counter cannot be spent now.
    bool OnConfirm();
    // Whether the confirm may spend now.
    virtual bool IsAllowed() const = 0;
    void ConfirmFromButton() { OnConfirm(); }

protected:
    virtual int32_t CounterKind() const = 0;
    virtual const char* TitleKey() const = 0;
    virtual const char* BodyKey() const = 0;
    virtual const char* IconSprite() const = 0;
    // The spend's follow-up, after the counter went down by one.
    virtual void FollowUp() = 0;
    ContentPopupMenu* Host() const;

private:
    void Bind(bool on);
    bool m_Bound = false;
};

class HeroCounterConfirmMenu final : public CounterConfirmMenu
{
public:
    static constexpr int32_t kMenuId = 52;
    int32_t MenuId() const override { return kMenuId; }
    // No tutorial, gameplay not busy, a floor in its fight and a kind-1 counter left.
    bool IsAllowed() const override;

protected:
    int32_t CounterKind() const override { return 1; }
    const char* TitleKey() const override { return "counters.confirm1.title"; }
    const char* BodyKey() const override { return "counters.confirm1.body"; }
    const char* IconSprite() const override { return "key"; }
    void FollowUp() override;
};

class RunStartConfirmMenu final : public CounterConfirmMenu
{
public:
    static constexpr int32_t kMenuId = 61;
    int32_t MenuId() const override { return kMenuId; }
    // A kind-3 counter left.
    bool IsAllowed() const override;

protected:
    int32_t CounterKind() const override { return 3; }
    const char* TitleKey() const override { return "counters.confirm3.title"; }
    const char* BodyKey() const override { return "counters.confirm3.body"; }
    const char* IconSprite() const override { return "energy"; }
    void FollowUp() override;
};
} // namespace Game

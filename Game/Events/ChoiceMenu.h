#pragma once
// Choice dialogs: content menus that offer the player a decision. The three
// events belong to each dialog, not to a hub: a listener subscribes on the
// dialog it found. The raises are the targets of the dialogs' control events.
#include "Game/Events/EventChain.h"
#include "Game/Events/GameEventList.h"
#include "Game/Generic/MenuSeams.h"

namespace Game
{
class ChoiceMenuBase;
using ChoiceFirstEventHandler = EventHandler<HubEventTag<ChoiceMenuBase, 0>, AnyObject>;
using ChoiceSecondEventHandler = EventHandler<HubEventTag<ChoiceMenuBase, 1>>;
using ChoiceThirdEventHandler = EventHandler<HubEventTag<ChoiceMenuBase, 2>>;

// What listeners hold of a dialog.
class IChoiceMenu
{
public:
    virtual ~IChoiceMenu() = default;
    virtual void add_FirstEvent(const ChoiceFirstEventHandler& h) = 0;
    virtual void remove_FirstEvent(const ChoiceFirstEventHandler& h) = 0;
    virtual void add_SecondEvent(const ChoiceSecondEventHandler& h) = 0;
    virtual void remove_SecondEvent(const ChoiceSecondEventHandler& h) = 0;
    virtual void add_ThirdEvent(const ChoiceThirdEventHandler& h) = 0;
    virtual void remove_ThirdEvent(const ChoiceThirdEventHandler& h) = 0;
};

class ChoiceMenuBase : public MenuBase, public IChoiceMenu
{
public:
    void add_FirstEvent(const ChoiceFirstEventHandler& h) override { m_First.Add(h); }
    void remove_FirstEvent(const ChoiceFirstEventHandler& h) override { m_First.Remove(h); }
    void add_SecondEvent(const ChoiceSecondEventHandler& h) override { m_Second.Add(h); }
    void remove_SecondEvent(const ChoiceSecondEventHandler& h) override { m_Second.Remove(h); }
    void add_ThirdEvent(const ChoiceThirdEventHandler& h) override { m_Third.Add(h); }
    void remove_ThirdEvent(const ChoiceThirdEventHandler& h) override { m_Third.Remove(h); }

    void RaiseFirstEvent(AnyObject chosen) { m_First.Raise(chosen); }
    void RaiseThirdEvent() { m_Third.Raise(); }
    void RaiseSecondEvent() { m_Second.Raise(); }

private:
    EventField<HubEventTag<ChoiceMenuBase, 0>, AnyObject> m_First;
    EventField<HubEventTag<ChoiceMenuBase, 1>> m_Second;
    EventField<HubEventTag<ChoiceMenuBase, 2>> m_Third;
};
} // namespace Game

/*
 * Fills one counter row and spends from it when its button is clicked. Setup picks the texts and
 * icon by kind, then SetCount keeps the label and button in step with the figures passed in. A
 * click counts only in the highlighted state and branches by kind: kinds 1 and 3 lower the hero's
 * value at once, while kind 4 waits for the ticket's result. The count held here is for display;
 * kinds 1 and 3 check the hero's own value before spending.
 */
#include "Game/Heroes/CharacterCounterCell.h"

#include <algorithm>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/UiStyle.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/CounterOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Gameplay/Services/StateServiceRequests.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Widgets/ScreenSounds.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
void CounterCellText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

// Also guards the lookups in Setup: a kind below 0 or above 4 would index outside the five-entry
// key tables.
bool CounterCellShown(int32_t kind) { return kind == 0 || kind == 1 || kind == 3 || kind == 4; }
} // namespace

void CharacterCounterCell::Awake()
{
    // The flag keeps a repeated call from adding a second listener, which would run the spend
    // twice per click.
    if (SpendButton && SpendButton->Target && !m_Listening)
    {
        SpendButton->Target->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &CharacterCounterCell::OnSpendClicked));
        m_Listening = true;
    }
}

void CharacterCounterCell::Setup(int32_t kind, bool even)
{
    m_Kind = kind;
    if (CounterCellShown(kind))
    {
        const OptionalSprite& icon = UiStyle::CounterIcons()[static_cast<size_t>(kind)];
        // Without a sprite cache or a style icon, the image keeps whatever picture it had.
        if (Icon)
            if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache(); cache && icon)
                Icon->set_sprite(cache->GetLoadedSprite(icon->Sheet(), icon->Sprite()));
        CounterCellText(Title, TextUtils::ToUpper(LocalizedText::Get(kTitleKeys[kind])));
        CounterCellText(Description, LocalizedText::Get(kDescriptionKeys[kind]));
        if (SpendButton)
            SpendButton->SetLabel(kStatePlain, TextUtils::ToUpper(LocalizedText::Get(kLabelKeys[kind])));
    }
    if (Background)
        Background->set_color(even ? UiStyle::OddRowColor : UiStyle::EvenRowColor);
    SetCount(m_Count, false);
}

void CharacterCounterCell::SetDescription(const std::string& text) { CounterCellText(Description, text); }

// The first call must write even when nothing differs: a new cell already holds 0 and the plain
// state, so without m_Shown a count of 0 would never reach the label.
void CharacterCounterCell::SetCount(int32_t count, bool highlighted)
{
    // Called every frame: the label and the button are written only on a change.
    if (count != m_Count || !m_Shown)
        CounterCellText(CountLabel, std::to_string(count));
    m_Count = count;
    const int32_t state = highlighted ? kStateHighlighted : kStatePlain;
    if (state == m_State && m_Shown)
        return;
    m_State = state;
    m_Shown = true;
    if (SpendButton)
        SpendButton->SetState(state);
}

// Shows 3 as 2 and leaves 0 at 0. It also turns the button plain, so another click is ignored
// until SetCount highlights it again.
void CharacterCounterCell::StepDown() { SetCount(std::max(0, m_Count - 1), false); }

void CharacterCounterCell::OnSpendClicked()
{
    // The listener stays attached in both states, so the plain state has to be turned away here.
    if (m_State != kStateHighlighted)
        return;
    Player& player = Deref(Deref(ServiceRegistry::get_Game()).get_Player());
    Character* hero = player.get_ActiveCharacter();
    switch (m_Kind)
    {
    case 1:
        if (CharacterOps::GetValue(Deref(hero), 1) <= 0)
            return;
        CharacterOps::AddValue(hero, 1, -1);
        Log("Counter cell: kind 1 spent, " + std::to_string(CharacterOps::GetValue(*hero, 1)) + " left");
        StateServiceRequests::Trigger(ServiceRegistry::get_StateService().Get());
        StepDown();
        break;
    case 3:
    {
        if (CharacterOps::GetValue(Deref(hero), 3) <= 0)
            return;
        CharacterOps::AddValue(hero, 3, -1);
        ScreenSounds::PlayById(kSpendSound);
        const bool started = CounterOps::StartRun(Deref(ServiceRegistry::get_Game()).get_CurrentFloor(), &player, CounterOps::RunAmount());
        Log("Counter cell: kind 3 spent, " + std::to_string(CharacterOps::GetValue(*hero, 3)) + " left; " +
            (started ? "a run of " + std::to_string(CounterOps::RunAmount()) + " floors starts" : std::string("a run is already under way")));
        StepDown();
        break;
    }
    case 4:
    {
        // The result comes through a callback, so the lambda holds its own reference to the cell
        // instead of a bare this.
        const OrvanEngine::Ref<CharacterCounterCell> self = OrvanEngine::RefTo(this);
        CounterOps::UseTicket([self](bool success) {
            if (self)
                self->OnTicketResult(success);
        });
        break;
    }
    default:
        break;
    }
}

void CharacterCounterCell::OnTicketResult(bool success)
{
    // A refusal leaves the count and the button state as they were.
    if (!success)
    {
        Log("Counter cell: the ticket is refused");
        return;
    }
    ScreenSounds::PlayById(kSpendSound);
    StepDown();
}
} // namespace Game

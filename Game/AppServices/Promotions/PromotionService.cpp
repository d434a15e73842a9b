/*
 * Decides which promotions in the feed's list apply now, and keeps their flags and deadlines as
 * one word per id in the player's record. Eligibility is checked as time left first and the
 * content's requirements second, and the look-ups build on that pair. Entering a floor sends
 * events that may clear a promotion's conditions; an unlock then sets the flag, starts the
 * deadline and saves. Look-ups are not pure reads: a first sighting or a passed deadline changes
 * the state word and saves, so callers must expect the save to run inside a query.
 */
#include "Game/AppServices/Promotions/PromotionService.h"

#include <limits>

#include "Game/AppServices/AccountLogin.h"
#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/Promotions/TriggerDirectory.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Menus/MenuManager.h"

namespace Game::App
{
// List stays empty until the owner sets it, which is why its users test it first. Now is called
// without such a test, so it must hold a function at all times.
PromotionService::PromotionService()
{
    Now = [] { return ServiceRegistry::Clock().GetUnixTime(); };
    CurrentPlayer = [] { return CurrentGamePlayer().get(); };
    Save = [](Player& player) { SaveOps::Save(&player); };
}

// Changes the record in memory only; without a player the word stays in the promotion alone.
// Writing it to the save is left to the caller.
void PromotionService::Store(Promotion& promotion)
{
    if (Player* player = CurrentPlayer ? CurrentPlayer() : nullptr)
        player->promotionStates.Set(promotion.Id, promotion.State.ToInt64());
}

void PromotionService::SavePlayer(Promotion* changed)
{
    bool listed = false;
    if (std::vector<PromotionRef>* list = List ? List() : nullptr)
        for (const PromotionRef& p : *list)
        {
            Store(*p);
            // Ids are compared, not pointers: when a newer copy of the changed promotion is
            // listed, the listed copy's word is the one stored.
            listed = listed || (changed && p->Id == changed->Id);
        }
    // One the feed has dropped since keeps its word too.
    if (changed && !listed)
        Store(*changed);
    if (Player* player = CurrentPlayer ? CurrentPlayer() : nullptr)
        if (Save)
            Save(*player);
}

// Works in memory only, so each caller follows it with SavePlayer, which copies the words into the
// record.
void PromotionService::SetFlagOnEachCopy(Promotion& promotion, int32_t flag)
{
    promotion.State.SetFlag(flag, true);
    // A screen may still hold a promotion a later download replaced: the listed copy
    // gets the flag too, or the next save's words, taken from the list, would drop it.
    if (std::vector<PromotionRef>* list = List ? List() : nullptr)
        for (const PromotionRef& p : *list)
            if (p.get() != &promotion && p->Id == promotion.Id)
                p->State.SetFlag(flag, true);
}

void PromotionService::Subscribe()
{
    // The event is joined only when Join reports true, and Unsubscribe mirrors this with Leave, so
    // the handler is added and removed in pairs.
    if (m_GameHub.Join())
        Game::ServiceRegistry::get_Events()->add_FloorEntered(GameEvent001Handler::BindRaw<&PromotionService::OnFloorEntered>(this));
}

void PromotionService::Unsubscribe()
{
    // The binding is built anew rather than kept, so it must name the same method and object as
    // the one in Subscribe for the removal to find it.
    if (m_GameHub.Leave())
        Game::ServiceRegistry::get_Events()->remove_FloorEntered(GameEvent001Handler::BindRaw<&PromotionService::OnFloorEntered>(this));
}

void PromotionService::OnFloorEntered(FloorState*)
{
    Player* player = CurrentPlayer ? CurrentPlayer() : nullptr;
    if (player == nullptr)
        return;
    // The mark goes on the stored words and on the listed promotions before any event is sent. An
    // unlock during the events saves the list's words over the record, so a mark made only in the
    // record would be lost.
    for (auto& [id, word] : player->promotionStates)
    {
        PromotionState state(word);
        state.SetFlag(PromotionState::FloorMark, true);
        word = state.ToInt64();
    }
    if (std::vector<PromotionRef>* list = List ? List() : nullptr)
        for (const PromotionRef& p : *list)
            p->State.SetFlag(PromotionState::FloorMark, true);
    // The events go out one after another, and a promotion still holding open conditions after one
    // is tried with the next. On floor 5 at level 12 they are floor.entered, then floor with 5,
    // then progress with 12.
    BroadcastKeyEvent(kFloorEnteredKey);
    BroadcastValueEvent(kFloorNumberKey, player->GetFloorNumber(false));
    BroadcastValueEvent(kPlayerProgressKey, player->level);
}

// A promotion that arrives after the floor was entered missed the broadcast, so its mark stands in
// for it. Only the key event is repeated; the floor number and progress come with the next floor
// entry.
void PromotionService::OnPromotionAdded(Promotion& promotion)
{
    if (promotion.State.GetFlag(PromotionState::FloorMark))
        TryUnlock(promotion, KeyCondition(kFloorEnteredKey));
}

void PromotionService::TryUnlock(Promotion& promotion, const Condition& event)
{
    // Unlock does not clear Locked, so both flags are needed to tell a waiting promotion from one
    // already unlocked. Without the second test, later events would unlock, save and raise the app
    // event again.
    if (!promotion.State.GetFlag(PromotionState::Locked) || promotion.State.GetFlag(PromotionState::Unlocked))
        return;
    promotion.ApplyEvent(event);
    if (promotion.HasOpenConditions())
        return;
    Unlock(promotion);
}

void PromotionService::Unlock(Promotion& promotion)
{
    // The flag and the deadline are set before the save so that one save carries both, and the app
    // event comes last so that its handlers find the finished state.
    SetFlagOnEachCopy(promotion, PromotionState::Unlocked);
    StartDeadline(promotion);
    SavePlayer(&promotion);
    if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
        hub->AppEvent11.Raise();
}

void PromotionService::StartDeadline(Promotion& promotion)
{
    // A deadline of 0 means none was set. One that exists is kept, so calling this again does not
    // extend the time.
    if (!promotion.Content || promotion.Content->DurationHours <= 0 || promotion.State.get_Deadline() != 0)
        return;
    // The hours are widened before multiplying, as 600000 hours make 2160000000 seconds, more than
    // 32 signed bits hold. With 48 hours at time 1700000000 the deadline is 1700172800.
    promotion.State.SetDeadline(static_cast<int64_t>(promotion.Content->DurationHours) * 3600 + Now());
    Store(promotion);
}

// A positive result means running, 0 means not open, not begun or at its last instant, and a
// negative one means over. A personal deadline takes precedence over the window. The largest int64
// stands for no end at all.
int64_t PromotionService::GetSecondsLeft(Promotion& promotion)
{
    if (!promotion.State.IsOpen())
        return 0;
    const int64_t now = Now();
    const int64_t deadline = promotion.State.get_Deadline();
    if (deadline != 0)
    {
        const int64_t left = deadline - now;
        // Closing starts one second after the deadline: with a deadline of 1000, time 1000 gives 0
        // and leaves the flags alone, while 1001 gives -1, closes and saves.
        if (left < 0)
            Close(promotion, false);
        return left;
    }
    if (!promotion.Window)
        return std::numeric_limits<int64_t>::max();
    // The comparison is unsigned, so a negative Start counts as a huge value that a normal clock
    // time has not reached, and the result is 0.
    if (static_cast<uint64_t>(now) < static_cast<uint64_t>(promotion.Window->Start))
        return 0;
    // Far-apart values from the server saturate instead of overflowing.
    if (now < 0 && promotion.Window->End > std::numeric_limits<int64_t>::max() + now)
        return std::numeric_limits<int64_t>::max();
    // The limit is shifted by now instead of subtracting first, so the test itself cannot
    // overflow. With now at 100, an End below the minimum plus 100 gives the minimum, which reads
    // as over.
    if (now > 0 && promotion.Window->End < std::numeric_limits<int64_t>::min() + now)
        return std::numeric_limits<int64_t>::min();
    // A window that has passed gives a negative number but sets no Closed flag, unlike a passed
    // deadline.
    return promotion.Window->End - now;
}

// Names match exactly, including case, and value is left untouched when the result is false.
bool PromotionService::ReadPlayerValue(const Player& player, const std::string& name, JsonValue& value)
{
    if (name == "level")
        value = JsonValue(player.level);
    else if (name == "floor")
        value = JsonValue(player.GetFloorNumber(false));
    else if (name == "linked")
        value = JsonValue(!IsNullOrEmpty(player.accountId));
    else if (name == "killCount")
        value = JsonValue(player.killCount);
    else
        return false;
    return true;
}

bool PromotionService::RequirementsMet(const Promotion& promotion)
{
    if (!promotion.Content)
        return false;
    const Player* player = CurrentPlayer ? CurrentPlayer() : nullptr;
    // All requirements must hold, and an empty set passes. A name that cannot be read, or any name
    // when there is no player, is skipped.
    for (const auto& [name, wanted] : promotion.Content->Requirements)
    {
        JsonValue actual;
        if (player == nullptr || !ReadPlayerValue(*player, name, actual))
            continue;
        // Both sides are compared as JSON text, so type counts and the test is equality, not a
        // minimum: level 3 meets 3, but neither 2 nor the string "3".
        if (JsonWrite(actual) != JsonWrite(wanted))
            return false;
    }
    return true;
}

PromotionRef PromotionService::FindById(const std::string& id, PromotionKind kind)
{
    if (id.empty())
        return nullptr;
    std::vector<PromotionRef>* list = List ? List() : nullptr;
    if (list == nullptr)
        return nullptr;
    for (size_t i = 0; i < list->size(); ++i)
    {
        // The reference is copied and the list indexed afresh each round, because the checks below
        // can save, and the promotion must outlive a change to the list.
        PromotionRef p = (*list)[i];
        if (kind != PromotionKind::None && p->Kind != kind)
            continue;
        // The id is tested first, so the offer check, which may close a promotion, runs only for a
        // match. Of several with one id, the first that is offered wins.
        if (p->Id == id && IsOffered(*p))
        {
            MarkSeen(*p);
            return p;
        }
    }
    return nullptr;
}

PromotionRef PromotionService::FindByTrigger(const std::string& name)
{
    std::vector<PromotionRef>* list = List ? List() : nullptr;
    if (list == nullptr)
        return nullptr;
    // A copy: marking one seen saves, which may reach the list's owner.
    const std::vector<PromotionRef> promotions = *list;
    for (const PromotionRef& p : promotions)
    {
        if (!IsEligible(*p))
            continue;
        MarkSeen(*p);
        // Triggered promotions are found by their value keys alone, the others by their content's
        // trigger name alone. Keys are normalized before comparing but the given name is not, so
        // callers pass it in normalized form.
        if (p->Kind == PromotionKind::Triggered)
        {
            if (p->Data)
                for (const auto& [key, value] : *p->Data)
                    if (Promotion::NormalizeKey(key) == name)
                        return p;
        }
        else if (p->Content && p->Content->TriggerName && *p->Content->TriggerName == name)
            return p;
    }
    return nullptr;
}

NullableText PromotionService::GetTriggerName(Promotion& promotion)
{
    if (promotion.Content && promotion.Content->TriggerName)
        return promotion.Content->TriggerName;
    // A triggered promotion may name its triggers only as value keys: the first name,
    // contents' first, whose look-up answers this promotion.
    const std::shared_ptr<TriggerDirectory> directory = Registry::TriggerDirectory();
    if (!directory)
        return std::nullopt;
    // The braces copy both name lists, so a directory refresh during the look-ups cannot disturb
    // the loop.
    for (const std::vector<std::string>& names : {directory->ContentTriggers(), directory->ValueTriggers()})
        for (const std::string& name : names)
            if (FindByTrigger(name).get() == &promotion)
                return name;
    return std::nullopt;
}

NullableText PromotionService::GetTriggeredValue(const std::string& name)
{
    std::vector<PromotionRef>* list = List ? List() : nullptr;
    if (list == nullptr)
        return std::nullopt;
    // The temporary copy lives as long as the loop. It is needed because the running check can
    // close a promotion and save.
    for (const PromotionRef& p : std::vector<PromotionRef>(*list))
        if (p->Kind == PromotionKind::Triggered && p->Data && IsRunning(*p))
            for (const auto& [key, value] : *p->Data)
                if (Promotion::NormalizeKey(key) == name)
                    return PromotionValueText(value);
    return std::nullopt;
}

// Pairs follow feed order and then each promotion's own key order, not the order of names. Two
// promotions with the same key give two pairs.
std::vector<std::pair<std::string, std::string>> PromotionService::GetTriggeredPairs(const std::vector<std::string>& names)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<PromotionRef>* list = List ? List() : nullptr;
    if (list == nullptr)
        return pairs;
    for (const PromotionRef& p : std::vector<PromotionRef>(*list))
    {
        if (p->Kind != PromotionKind::Triggered || !p->Data || !IsEligible(*p))
            continue;
        for (const auto& [key, value] : *p->Data)
        {
            const std::string normal = Promotion::NormalizeKey(key);
            for (const std::string& name : names)
                if (name == normal)
                {
                    pairs.emplace_back(normal, PromotionValueText(value));
                    // Stops a name that was asked for twice from adding the same value twice.
                    break;
                }
        }
    }
    return pairs;
}

// The first match in feed order wins and is not substituted again. The result may be empty text,
// which Show takes as a reason not to open a window.
std::string PromotionService::Substitute(const std::string& key)
{
    std::vector<PromotionRef>* list = List ? List() : nullptr;
    if (list == nullptr)
        return key;
    for (const PromotionRef& p : std::vector<PromotionRef>(*list))
    {
        if (p->SubstitutionMode != 1 || !IsEligible(*p))
            continue;
        for (const auto& [from, to] : p->Substitutions)
            if (from == key)
                return to;
    }
    return key;
}

// Appends to out without clearing it, and does not mark anything seen.
void PromotionService::Collect(std::vector<PromotionRef>& out, PromotionKind kind)
{
    std::vector<PromotionRef>* list = List ? List() : nullptr;
    if (list == nullptr)
        return;
    for (const PromotionRef& p : std::vector<PromotionRef>(*list))
        if ((kind == PromotionKind::None || p->Kind == kind) && IsOffered(*p))
            out.push_back(p);
}

PromotionRef PromotionService::NextAutoShow()
{
    std::vector<PromotionRef>* list = List ? List() : nullptr;
    if (list == nullptr)
        return nullptr;
    for (const PromotionRef& p : std::vector<PromotionRef>(*list))
        if (IsOffered(*p) && p->Content && p->Content->AutoShow && !p->State.GetFlag(PromotionState::Shown))
        {
            // Seen is not Shown: until Show or MarkShown sets the latter, the next call can return
            // this same promotion.
            MarkSeen(*p);
            return p;
        }
    return nullptr;
}

void PromotionService::MarkShown(Promotion& promotion)
{
    if (promotion.State.GetFlag(PromotionState::Shown))
        return;
    SetFlagOnEachCopy(promotion, PromotionState::Shown);
    SavePlayer(&promotion);
}

void PromotionService::MarkSeen(Promotion& promotion)
{
    if (!promotion.State.IsOpen() || promotion.State.GetFlag(PromotionState::Seen))
        return;
    // The flag is set before the event is raised, so a handler that looks the promotion up again
    // stops at the test above instead of reporting it twice.
    SetFlagOnEachCopy(promotion, PromotionState::Seen);
    if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
        hub->PromotionReported.Raise(promotion.Id, kSeenTag);
    SavePlayer(&promotion);
}

void PromotionService::Close(Promotion& promotion, bool byPlayer)
{
    // Closable binds only the player; expiry passes false and closes regardless.
    if (byPlayer && (!promotion.Content || !promotion.Content->Closable))
        return;
    SetFlagOnEachCopy(promotion, PromotionState::Closed);
    SavePlayer(&promotion);
}

bool PromotionService::EndsSoon(Promotion& promotion)
{
    if (promotion.Content && promotion.Content->NoCountdown)
        return false;
    const int64_t left = GetSecondsLeft(promotion);
    // The limit is 31 days of 86400 seconds, so 2678399 left counts and 2678400 does not. A
    // promotion without an end returns the largest int64 and fails the test.
    return left >= 0 && left < kEndsSoonSeconds;
}

std::optional<std::vector<std::shared_ptr<Reward>>> PromotionService::GetRewards(const Promotion& promotion)
{
    const auto* gift = dynamic_cast<const GiftContent*>(promotion.Content.get());
    // No value means the promotion is not a gift, while a gift without definitions gives an empty
    // list.
    if (gift == nullptr)
        return std::nullopt;
    std::vector<std::shared_ptr<Reward>> rewards;
    Player* player = CurrentPlayer ? CurrentPlayer() : nullptr;
    for (const NamedAmount& definition : gift->RewardDefinitions)
    {
        auto reward = std::make_shared<Reward>();
        reward->type = 9;
        CurrencyKind kind = CurrencyKind::None;
        // A name is tried as a currency first and as an item id otherwise. The name of the None
        // currency counts as an item id too.
        if (TryParseEnumName(definition.Name, kind) && kind != CurrencyKind::None)
            reward->AddAmount(kind, definition.Amount);
        else if (player != nullptr)
        {
            try
            {
                reward->AddItem(player, definition.Name);
            }
            catch (const std::exception&)
            {
                // An id the game does not know gives an empty reward, which the queue skips.
                continue;
            }
        }
        rewards.push_back(std::move(reward));
    }
    return rewards;
}

// The pointer leads into the promotion's content, so it is valid only while that content lives.
const std::vector<NamedAmount>* PromotionService::GetRewardItems(const Promotion& promotion) const
{
    const auto* gift = dynamic_cast<const GiftContent*>(promotion.Content.get());
    return gift ? &gift->ItemLines : nullptr;
}

void PromotionService::BroadcastKeyEvent(const std::string& key)
{
    std::vector<PromotionRef>* list = List ? List() : nullptr;
    if (list == nullptr)
        return;
    const KeyCondition event(key);
    // The loop runs over a copy because an unlock saves and raises an app event, whose handlers
    // may replace the list.
    for (const PromotionRef& p : std::vector<PromotionRef>(*list))
        TryUnlock(*p, event);
}

void PromotionService::BroadcastValueEvent(const std::string& key, int32_t value)
{
    std::vector<PromotionRef>* list = List ? List() : nullptr;
    if (list == nullptr)
        return;
    const EqualsCondition event(key, value);
    for (const PromotionRef& p : std::vector<PromotionRef>(*list))
        TryUnlock(*p, event);
}

void PromotionService::Show(const PromotionRef& promotion)
{
    if (!promotion)
        return;
    const OrvanEngine::Ref<MenuManager>& menus = Ui::ServiceRegistry::get_MenuManager();
    // A busy menu ends the call before MarkShown, so the promotion stays unshown and can come up
    // again later.
    if (menus != nullptr && menus->get_IsBusy())
        return;
    OrvanEngine::Ref<PromotionWindowInput> input = OrvanEngine::New<PromotionWindowInput>();
    input->Promotion = promotion;
    const PromotionTexts texts = promotion->Texts ? *promotion->Texts : PromotionTexts();
    input->Text1 = texts.Text1;
    input->Text2 = texts.Text2;
    input->Text3 = texts.Text3;
    if (promotion->Content)
    {
        // Pictures are counted from 1 here, so number 2 matches index 1 of ImageUrls.
        if (const std::vector<uint8_t>* bytes = promotion->Content->GetImageBytes(2))
        {
            input->Image = *bytes;
            input->ImageUrl = promotion->Content->ImageUrls[1];
        }
        input->Icon = promotion->Content->Icon;
    }
    // Gifts, links and announcements keep these defaults; triggered promotions and events replace
    // them below.
    int32_t window = kPromotionWindow, content = kCardContent;
    bool open = true;
    switch (promotion->Kind)
    {
    case PromotionKind::Triggered:
    {
        input->TriggerName = GetTriggerName(*promotion);
        content = kTriggeredContent;
        // A trigger whose substitution is empty text opens nothing; one without a substitution
        // returns its own name and opens.
        open = input->TriggerName && !Substitute(*input->TriggerName).empty();
        break;
    }
    case PromotionKind::Gift:
        // Only the first item is passed on; the fourth text takes its place when there are none.
        if (const std::vector<NamedAmount>* items = GetRewardItems(*promotion); items && !items->empty())
        {
            input->FirstItemName = items->front().Name;
            input->FirstItemAmount = items->front().Amount;
        }
        else
            input->Text4 = texts.Text4;
        break;
    case PromotionKind::Link:
        input->Text4 = texts.Text4;
        if (const auto* link = dynamic_cast<const LinkHandler*>(promotion->Content.get()))
            input->Link = link->Link;
        break;
    case PromotionKind::Announcement: break;
    case PromotionKind::Event:
        window = kEventWindow;
        content = kEventContent;
        break;
    case PromotionKind::None:
    case PromotionKind::Custom: open = false; break;
    }
    if (open && menus != nullptr)
    {
        AppLog::Write("Promotions: showing " + promotion->Id);
        menus->OpenMenu(window, content, input, false, true);
    }
    // This also runs when the kind or an empty substitution kept the window closed, so
    // NextAutoShow does not return the same promotion forever.
    MarkShown(*promotion);
}
} // namespace Game::App

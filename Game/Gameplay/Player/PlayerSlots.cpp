/*
 * Runs the player's timed slots: definitions come from SlotSettings, the entries and a cooldown
 * window live in PlayerSlots, and the watcher moves entries along when game events arrive. A
 * handler typically adds newly eligible slots, completes finished ones and then opens the best
 * remaining one, provided no usable slot is open and no cooldown is running. State changes go
 * through operation hooks in SlotSettings, which must be set before they are needed or a
 * null-reference error is thrown. Completing a slot starts the cooldown that holds back the next
 * one.
 */
#include "Game/Gameplay/Player/PlayerSlots.h"

#include "Game/Base/Errors.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/NullEntries.h"
#include "Game/Gameplay/Player/Player.h"

namespace Game
{
// These names are what the balance's slot definitions are matched against when they are read
// through JSON, so renaming one here cuts that field off from the balance.
void SlotDefinition::Describe(JsonFields<SlotDefinition>& f)
{
    f("pauseAfter", &SlotDefinition::pauseAfter)("duration", &SlotDefinition::duration)("enabled", &SlotDefinition::enabled)(
        "notify", &SlotDefinition::notify)("productId", &SlotDefinition::productId)("maxUses", &SlotDefinition::maxUses)(
        "countCheck", &SlotDefinition::countCheck)("priority", &SlotDefinition::priority)("condition", &SlotDefinition::condition)(
        "rewardItems", &SlotDefinition::rewardItems)("conditionWithoutContext", &SlotDefinition::conditionWithoutContext)(
        "excluded", &SlotDefinition::excluded);
}

// An entry stores its key and not its definition, so a changed balance takes effect on existing
// entries at the next lookup. The owner is not written either; AttachAndValidate sets it again.
void PlayerSlot::Describe(JsonFields<PlayerSlot>& f)
{
    f("key", &PlayerSlot::key)("active", &PlayerSlot::active)("completed", &PlayerSlot::completed)("seen", &PlayerSlot::seen)(
        "uses", &PlayerSlot::uses)("start", &PlayerSlot::start);
}

void PlayerSlots::Describe(JsonFields<PlayerSlots>& f)
{
    f("windowStart", &PlayerSlots::windowStart)("windowLength", &PlayerSlots::windowLength)("entries", &PlayerSlots::entries)(
        "conditionContext", &PlayerSlots::conditionContext);
}

// ---- Settings -------------------------------------------------------------------
OrderedDict<std::string, SlotDefinition>& SlotSettings::Definitions()
{
    // Each accessor returns a reference to a function-local static: it is built on first use,
    // shared by all players, and assigned through the returned reference.
    static OrderedDict<std::string, SlotDefinition> s_Definitions;
    return s_Definitions;
}
int64_t& SlotSettings::DefaultPause()
{
    static int64_t s_Pause = 0;
    return s_Pause;
}
std::function<bool(Player&, const JsonValue&, const JsonValue*)>& SlotSettings::ConditionCheck()
{
    static std::function<bool(Player&, const JsonValue&, const JsonValue*)> s_Check;
    return s_Check;
}
std::function<std::optional<std::vector<std::string>>(const std::string&)>& SlotSettings::ProductItems()
{
    static std::function<std::optional<std::vector<std::string>>(const std::string&)> s_Items;
    return s_Items;
}
std::function<std::string(const std::string&)>& SlotSettings::RewardItemKind()
{
    static std::function<std::string(const std::string&)> s_Kind;
    return s_Kind;
}
std::function<std::shared_ptr<Reward>(const std::string&, const std::string&)>& SlotSettings::ItemReward()
{
    static std::function<std::shared_ptr<Reward>(const std::string&, const std::string&)> s_Reward;
    return s_Reward;
}
SlotRewardPreview& SlotSettings::DefaultPreview()
{
    // The fallback preview has a label and no reward. Reset rebuilds the same value, so change
    // both together.
    static SlotRewardPreview s_Preview{NullableText(std::string(kDefaultPreviewLabel)), nullptr};
    return s_Preview;
}
std::function<void(Player&, const std::string&)>& SlotSettings::AddOperation()
{
    static std::function<void(Player&, const std::string&)> s_Op;
    return s_Op;
}
std::function<void(PlayerSlot&)>& SlotSettings::ResetOperation()
{
    static std::function<void(PlayerSlot&)> s_Op;
    return s_Op;
}
std::function<void(PlayerSlot&)>& SlotSettings::ActivateOperation()
{
    static std::function<void(PlayerSlot&)> s_Op;
    return s_Op;
}
std::function<void(PlayerSlot&)>& SlotSettings::CompleteOperation()
{
    static std::function<void(PlayerSlot&)> s_Op;
    return s_Op;
}
std::function<int64_t()>& SlotSettings::Now()
{
    static std::function<int64_t()> s_Now;
    return s_Now;
}
// Puts every setting back to its starting value. The operations are emptied too, so they must be
// published again before the watcher can change a slot.
void SlotSettings::Reset()
{
    Definitions().Clear();
    DefaultPause() = 0;
    ConditionCheck() = nullptr;
    ProductItems() = nullptr;
    RewardItemKind() = nullptr;
    ItemReward() = nullptr;
    DefaultPreview() = SlotRewardPreview{NullableText(std::string(kDefaultPreviewLabel)), nullptr};
    AddOperation() = nullptr;
    ResetOperation() = nullptr;
    ActivateOperation() = nullptr;
    CompleteOperation() = nullptr;
    Now() = nullptr;
}

namespace
{
// Slot starts, durations and the cooldown window are all compared with this time, so a replacement
// set through Now must count in seconds like the clock's Unix time.
int64_t SlotNowSeconds()
{
    if (const auto& now = SlotSettings::Now())
        return now();
    return App::ServiceRegistry::Clock().GetUnixTime();
}

// Called just before a hook is used, so a missing one is reported by name instead of surfacing as
// the standard library's bad_function_call.
template <class F>
void RequireSlotOperation(const std::function<F>& operation, const char* what)
{
    if (!operation)
        ThrowNullReference(std::string("The slot operation '") + what + "' is not set.");
}
} // namespace

// ---- Definitions ----------------------------------------------------------------
bool SlotDefinition::IsEligible(Player& player) const
{
    // Tested before the hook, so an excluded definition is refused even when no condition check is
    // installed.
    if (excluded)
        return false;
    const auto& check = SlotSettings::ConditionCheck();
    if (!check)
        ThrowNullReference("The slot condition check is not set.");
    // The context always comes from the player's own slots, and null tells the check that this
    // definition is to be judged without one.
    return check(player, condition, conditionWithoutContext ? nullptr : &player.slots.conditionContext);
}

int32_t SlotDefinition::RankRewardKind(const std::string& kindName)
{
    // Content kinds stand for the item kinds; the currency kinds by their own names.
    static const std::vector<std::pair<std::string, int32_t>> ranks = {
        {EnumText(static_cast<ContentKind>(16)), 9}, {EnumText(static_cast<ContentKind>(8)), 8},  {EnumText(static_cast<ContentKind>(19)), 7},
        {EnumText(static_cast<ContentKind>(9)), 6},  {EnumText(static_cast<ContentKind>(13)), 5}, {EnumText(CurrencyKind::Gems), 4},
        {EnumText(static_cast<ContentKind>(11)), 4}, {EnumText(CurrencyKind::Energy), 3},           {EnumText(static_cast<ContentKind>(12)), 3},
        {EnumText(CurrencyKind::Keys), 2},           {EnumText(static_cast<ContentKind>(5)), 2},  {EnumText(CurrencyKind::Coins), 1},
    };
    // A name the balance flags outranks every kind.
    if (Core::ServiceRegistry::get_Balance().IsFlaggedEntryName(kindName))
        return 10;
    // The first match wins, so if two kinds shared a name the earlier row would decide the rank.
    for (const auto& [name, rank] : ranks)
        if (name == kindName)
            return rank;
    // Kind 0 ranks level with coins, and an unknown name gets 0, which can still win in
    // GetBestRewardItem because the search there starts below it.
    return kindName == EnumText(static_cast<ContentKind>(0)) ? 1 : 0;
}

// Returns the highest-ranked item, taken from the product's list if a product is named and from
// rewardItems otherwise. There is no result when the lookup does not know the product or when the
// list is empty.
std::optional<std::string> SlotDefinition::GetBestRewardItem() const
{
    std::vector<std::string> items = rewardItems;
    if (!productId.empty())
    {
        const auto& products = SlotSettings::ProductItems();
        if (!products)
            ThrowNullReference("The slot product lookup is not set.");
        std::optional<std::vector<std::string>> listed = products(productId);
        if (!listed)
            return std::nullopt;
        items = std::move(*listed);
    }
    const auto& kindOf = SlotSettings::RewardItemKind();
    std::optional<std::string> best;
    // Starting at -1 lets an item of rank 0 be chosen. The strict comparison below keeps the first
    // of equals: ranks 4, 7, 7 yield the second item.
    int32_t bestRank = -1;
    for (const std::string& item : items)
    {
        // Checked inside the loop, so an empty list returns no item without needing this hook.
        if (!kindOf)
            ThrowNullReference("The reward item kinds are not set.");
        const int32_t rank = RankRewardKind(kindOf(item));
        if (rank > bestRank)
        {
            bestRank = rank;
            best = item;
        }
    }
    return best;
}

std::optional<SlotRewardPreview> SlotDefinition::GetRewardPreview() const
{
    const std::optional<std::string> best = GetBestRewardItem();
    if (!best)
        return std::nullopt;
    const auto& build = SlotSettings::ItemReward();
    if (!build)
        ThrowNullReference("The slot item rewards are not set.");
    std::shared_ptr<Reward> reward = build(productId, *best);
    if (!reward)
        return std::nullopt;
    SlotRewardPreview preview;
    // Only a product sets the label here; a slot with plain reward items keeps the preview's
    // initial one.
    if (!productId.empty())
        preview.labelKey = std::string(kProductPreviewLabel);
    preview.reward = std::move(reward);
    return preview;
}

// ---- Entries --------------------------------------------------------------------
SlotRewardPreview PlayerSlot::GetRewardPreview() const
{
    // A missing definition, best item or built reward all end in the default preview. A hook that
    // is not set still throws.
    if (const SlotDefinition* d = GetDefinition())
        if (std::optional<SlotRewardPreview> preview = d->GetRewardPreview())
            return *preview;
    return SlotSettings::DefaultPreview();
}

const SlotDefinition* PlayerSlot::GetDefinition() const
{
    if (key.empty())
        return nullptr;
    // Null when the key has left the balance. IsUsable then returns false, so callers test that
    // before they dereference the definition.
    return SlotSettings::Definitions().TryGet(key);
}

// An enabled slot with a product is usable whatever its item list holds. Without one it needs a
// countCheck of zero or more and one to three reward items, so four items make it unusable.
bool PlayerSlot::IsUsable() const
{
    const SlotDefinition* d = GetDefinition();
    if (!d || !d->enabled)
        return false;
    if (!d->productId.empty())
        return true;
    const size_t n = d->rewardItems.size();
    return d->countCheck >= 0 && n >= 1 && n <= 3;
}

// Resets an active entry whose definition was removed, disabled or made unusable; inactive entries
// are left as they are.
void PlayerSlot::Validate()
{
    if (IsActive() && !IsUsable())
    {
        RequireSlotOperation(SlotSettings::ResetOperation(), "reset");
        SlotSettings::ResetOperation()(*this);
    }
}

PlayerSlot* PlayerSlots::FindByKey(const std::string& key) const
{
    if (key.empty())
        return nullptr;
    // Null entries are skipped here, whereas the other searches throw on them.
    for (const PlayerSlotRef& e : entries)
        if (e && e->key == key)
            return e.get();
    return nullptr;
}

PlayerSlot* PlayerSlots::FindFirstUsable() const
{
    for (const PlayerSlotRef& e : entries)
        if (Deref(e.get()).IsActive() && e->IsUsable())
            return e.get();
    return nullptr;
}

// Picks the entry with the highest priority among those neither active nor completed. Force
// ignores the cooldown window but not those conditions.
PlayerSlot* PlayerSlots::PickBest(bool force) const
{
    if (!force && IsInCooldownWindow())
        return nullptr;
    PlayerSlot* best = nullptr;
    for (const PlayerSlotRef& e : entries)
    {
        PlayerSlot& slot = Deref(e.get());
        if (slot.active || slot.completed || !slot.IsUsable())
            continue;
        // Both definitions are present because each candidate passed IsUsable. On a tie the
        // earlier entry stays: priorities 2, 5, 5 give the second entry.
        if (!best || slot.GetDefinition()->priority > best->GetDefinition()->priority)
            best = &slot;
    }
    return best;
}

bool PlayerSlots::HasUnseenHighlight() const
{
    for (const PlayerSlotRef& e : entries)
    {
        const PlayerSlot& slot = Deref(e.get());
        if (slot.IsActive() && slot.IsUsable() && slot.GetDefinition()->notify && !slot.seen)
            return true;
    }
    return false;
}

// The end is exclusive: a window starting at 1000 with length 60 still holds at 1059 and is over
// at 1060.
bool PlayerSlots::IsInCooldownWindow() const { return SlotNowSeconds() < windowStart + windowLength; }

void PlayerSlots::StartCooldownWindow(std::optional<int64_t> length)
{
    windowStart = SlotNowSeconds();
    // Without a length the previous one is kept, so the same window starts over from now.
    if (length)
        windowLength = *length;
}

void PlayerSlots::AttachAndValidate()
{
    // Has to come first, since the loop below throws on a null entry.
    DropNullEntries(entries, "the slots");
    // Going from the end keeps the remaining indexes valid even if a reset takes the current entry
    // out of the list.
    for (size_t i = entries.size(); i-- > 0;)
    {
        PlayerSlot& slot = Deref(entries[i].get());
        slot.set_Owner(this);
        slot.Validate();
    }
}

// ---- Watcher --------------------------------------------------------------------
void PlayerSlotsWatcher::ExpireFinished(PlayerSlots& slots, bool checkUses, bool checkTime)
{
    const int64_t now = SlotNowSeconds();
    // A copy: completing a slot may change the list.
    const std::vector<PlayerSlotRef> entries = slots.entries;
    for (const PlayerSlotRef& e : entries)
    {
        PlayerSlot& slot = Deref(e.get());
        // Tested afresh for each entry, because completing an earlier one may have changed it.
        // Unusable entries are passed over, which also ensures that the definition below exists.
        if (!slot.IsActive() || !slot.IsUsable())
            continue;
        const SlotDefinition& d = *slot.GetDefinition();
        // A maxUses of zero or less means no limit on uses.
        const bool usedUp = checkUses && d.maxUses > 0 && slot.uses >= d.maxUses;
        // Time is up at the exact end: start 1000 with duration 300 finishes at 1300.
        const bool timedOut = checkTime && now >= slot.start + d.duration;
        if (usedUp || timedOut)
        {
            RequireSlotOperation(SlotSettings::CompleteOperation(), "complete");
            SlotSettings::CompleteOperation()(slot);
        }
    }
}

bool PlayerSlotsWatcher::OffersAllowed(const Player& player) { return player.timedRecords.FindLatest(1) == nullptr; }

void PlayerSlotsWatcher::DeactivateIfDisallowed(PlayerSlots& slots)
{
    PlayerSlot* open = slots.FindFirstUsable();
    // The owner is dereferenced only when a slot is open, but then it must be set.
    // OnPromotionStarted therefore sets it on a run's slots before calling here.
    if (!open || OffersAllowed(Deref(slots.get_Owner())))
        return;
    RequireSlotOperation(SlotSettings::ResetOperation(), "reset");
    SlotSettings::ResetOperation()(*open);
}

// Keeps to one open slot at a time: nothing is activated while a usable one is active, while
// offers are disallowed or during the cooldown window.
void PlayerSlotsWatcher::TryActivateBest(Player& player)
{
    if (player.slots.FindFirstUsable() || !OffersAllowed(player))
        return;
    if (PlayerSlot* best = player.slots.PickBest(false))
    {
        RequireSlotOperation(SlotSettings::ActivateOperation(), "activate");
        SlotSettings::ActivateOperation()(*best);
    }
}

// Adds entries and never removes them. Eligibility is asked only for keys not yet present, so a
// slot stays listed after its condition stops holding.
void PlayerSlotsWatcher::SyncWithConfig(Player& player)
{
    for (const auto& entry : SlotSettings::Definitions())
    {
        const std::string& key = entry.first;
        if (player.slots.FindByKey(key))
            continue;
        if (entry.second.IsEligible(player))
        {
            RequireSlotOperation(SlotSettings::AddOperation(), "add");
            SlotSettings::AddOperation()(player, key);
        }
    }
}

// ---- The component -------------------------------------------------------------
namespace
{
// None before a record is installed: the events that carry no player do nothing until then.
Player* SlotModelPlayer()
{
    auto* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}
// Goes from the slot to its table and on to the player; a missing owner at either step throws.
Player& SlotTablePlayer(PlayerSlot& slot) { return Deref(Deref(slot.get_Owner()).get_Owner()); }
} // namespace

void PlayerSlotsWatcher::OnFloorEntered(FloorState*)
{
    Player* player = SlotModelPlayer();
    if (!player)
        return;
    // Syncing first lets a slot added on this floor compete for activation straight away.
    SyncWithConfig(*player);
    TryActivateBest(*player);
}

void PlayerSlotsWatcher::OnPromotionStarted(Player* player, const std::string&)
{
    Player& p = Deref(player);
    if (ModeRunRecord* run = p.modeState.get_ActiveRun())
    {
        run->slots.set_Owner(&p);
        DeactivateIfDisallowed(run->slots);
    }
    DeactivateIfDisallowed(p.slots);
}

void PlayerSlotsWatcher::OnPromotionExpired(Player* player, const std::string&)
{
    Player& p = Deref(player);
    // With a positive pause the attempt below finds the window running and opens nothing; with a
    // pause of zero the window is already over and the next slot can open at once.
    p.slots.StartCooldownWindow(SlotSettings::DefaultPause());
    TryActivateBest(p);
}

void PlayerSlotsWatcher::OnSlotUsed(PlayerSlot* slot)
{
    Player& player = SlotTablePlayer(Deref(slot));
    // Expiry comes before activation because a used-up slot that is still active would block the
    // next one.
    ExpireFinished(player.slots, true, true);
    TryActivateBest(player);
}

void PlayerSlotsWatcher::OnSlotCompleted(PlayerSlot* slot)
{
    PlayerSlot& s = Deref(slot);
    PlayerSlots& table = Deref(s.get_Owner());
    // The pause comes from the completed slot's own definition. The usability test guards the
    // dereference when that definition is gone, and the default pause applies then.
    table.StartCooldownWindow(s.IsUsable() ? s.GetDefinition()->pauseAfter : SlotSettings::DefaultPause());
    TryActivateBest(Deref(table.get_Owner()));
}

void PlayerSlotsWatcher::OnClockRewound(int64_t)
{
    // After the clock goes back, the old start would lie in the future. A window from 5000 with
    // length 60, seen at time 1000, would last until 5060; restarted, it ends at 1060.
    if (Player* player = SlotModelPlayer())
        player->slots.StartCooldownWindow();
}

// Works on the game model's player and ignores the event's arguments, so it does nothing until a
// record is installed.
void PlayerSlotsWatcher::OnModeModifierAdded(Player*, const std::string&, bool, int32_t)
{
    Player* player = SlotModelPlayer();
    if (!player)
        return;
    SyncWithConfig(*player);
    ExpireFinished(player->slots, true, true);
    TryActivateBest(*player);
}

void PlayerSlotsWatcher::Subscribe(bool add)
{
    IGameEvents* events = ServiceRegistry::get_Events();
    // Removing without a hub is accepted, as there is nothing left to unsubscribe from, while
    // adding without one throws.
    if (!events)
    {
        if (add)
            ThrowNullReference("The slot watcher needs the gameplay event hub.");
        return;
    }
    // The handlers are built anew on each call, so those passed to remove are not the objects
    // passed to add. Both branches must list the same seven events with the same handlers, or a
    // subscription outlives the disabled component.
    const OrvanEngine::Ref<PlayerSlotsWatcher> self(this);
    const auto floor = GameEvent001Handler::Bind<&PlayerSlotsWatcher::OnFloorEntered>(self);
    const auto started = GameEvent114Handler::From<&PlayerSlotsWatcher::OnPromotionStarted>();
    const auto expired = GameEvent115Handler::From<&PlayerSlotsWatcher::OnPromotionExpired>();
    const auto used = GameEvent122Handler::From<&PlayerSlotsWatcher::OnSlotUsed>();
    const auto completed = GameEvent123Handler::From<&PlayerSlotsWatcher::OnSlotCompleted>();
    const auto rewound = GameEvent102Handler::Bind<&PlayerSlotsWatcher::OnClockRewound>(self);
    const auto modifier = GameEvent128Handler::Bind<&PlayerSlotsWatcher::OnModeModifierAdded>(self);
    if (add)
    {
        events->add_FloorEntered(floor);
        events->add_PromotionEventStarted(started);
        events->add_PromotionEventExpired(expired);
        events->add_OfferCounted(used);
        events->add_OfferCompleted(completed);
        events->add_ClockRewound(rewound);
        events->add_ModeModifierAdded(modifier);
    }
    else
    {
        events->remove_FloorEntered(floor);
        events->remove_PromotionEventStarted(started);
        events->remove_PromotionEventExpired(expired);
        events->remove_OfferCounted(used);
        events->remove_OfferCompleted(completed);
        events->remove_ClockRewound(rewound);
        events->remove_ModeModifierAdded(modifier);
    }
}

void PlayerSlotsWatcher::OnEnable() { Subscribe(true); }
void PlayerSlotsWatcher::OnDisable() { Subscribe(false); }
} // namespace Game

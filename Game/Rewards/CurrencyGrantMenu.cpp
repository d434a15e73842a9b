/*
 * Runs a window that shows the player's level and lets them collect a fixed amount of currency.
 * OnAwake gives the animated parts a tween sequencer each, and opening, popping and closing all
 * work through that shared map. OpenRoutine resets the claim state, hides the parts and starts
 * ShowRoutine, which pops them in one after another on a timer. A claim pays and saves without
 * closing the window itself; CloseRoutine stops a show still running before it hides the parts.
 */
#include "Game/Rewards/CurrencyGrantMenu.h"

#include <memory>

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Progress/LevelTables.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Menus/MenuManager.h"

namespace Game
{
namespace currency_grant_detail
{
constexpr int32_t kUnscaled = 2;
constexpr int32_t kBackOut = 14;
constexpr int32_t kBounceOut = 15;
constexpr int32_t kBackIn = 16;

OrvanEngine::Ref<OrvanEngine::Transform> TransformOf(const OrvanEngine::Ref<OrvanEngine::GameObject>& go) { return go ? go->get_transform() : nullptr; }

void SetScale(const OrvanEngine::Ref<OrvanEngine::Transform>& t, float x, float y)
{
    if (t)
        t->set_localScale(OrvanEngine::Vector3(x, y, 1.0f));
}

Player* CurrentPlayer()
{
    IGameModel* game = ServiceRegistry::get_Game();
    return game ? game->get_Player() : nullptr;
}
} // namespace currency_grant_detail

// The gain is the row's value less that of the row before: with 30 at level 4 and 42 at level 5,
// level 5 shows 12. If level 4 had no row, the whole 42 would count.
int32_t CurrencyGrantMenu::GainOf(const LevelThresholdTable& table, int32_t level)
{
    const LevelThresholdRow* row = table.Rows.TryGet(level);
    if (!row)
    {
        LogError(std::string(kLogPrefix) + "the level table has no row for level " + std::to_string(level) + "; no gain is shown");
        return 0;
    }
    const LevelThresholdRow* before = table.Rows.TryGet(level - 1);
    return row->Value - (before ? before->Value : 0);
}

// Finds or makes the sequencer of a part and remembers it by the transform's address, so ScaleAll
// and CloseRoutine can reach it later. A null part gives null and leaves no entry in the map.
OrvanEngine::Ref<TweenSequencer> CurrencyGrantMenu::SequencerOf(const OrvanEngine::Ref<OrvanEngine::Transform>& target)
{
    if (!target)
        return nullptr;
    auto found = m_Sequencers.find(target.Get());
    if (found != m_Sequencers.end())
        return found->second;
    OrvanEngine::Ref<TweenSequencer> sequencer = GameObjectUtil::GetOrAddComponent<TweenSequencer>(target->get_gameObject());
    m_Sequencers.emplace(target.Get(), sequencer);
    return sequencer;
}

void CurrencyGrantMenu::OnAwake()
{
    using namespace currency_grant_detail;
    // The parts are registered before ScaleAll because it walks only what the map already holds. A
    // part that is popped later but left out of this list would stay at its old size until its
    // first Pop.
    for (const OrvanEngine::Ref<OrvanEngine::Transform>& t :
         {HeaderPart, TransformOf(FooterPart), FifthPart, SixthPart, LevelLabel ? LevelLabel->get_transform() : nullptr, LevelDetail,
          OrvanEngine::Ref<OrvanEngine::Transform>(AmountBadge.Get()), OrvanEngine::Ref<OrvanEngine::Transform>(GainBadge.Get())})
        SequencerOf(t);
    ScaleAll(0.0f);
    // Keeps a second OnAwake from adding the listeners again, which would run the handlers twice
    // for one tap.
    if (!m_Bound)
    {
        m_Bound = true;
        if (ClaimControl)
            ClaimControl->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &CurrencyGrantMenu::OnClaimPressed));
        if (CloseControl)
            CloseControl->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &CurrencyGrantMenu::OnCloseClicked));
    }
}

void CurrencyGrantMenu::ScaleAll(float scale)
{
    for (const auto& entry : m_Sequencers)
        if (entry.second)
        {
            entry.second->Clear();
            currency_grant_detail::SetScale(entry.second->get_Transform(), scale, scale);
        }
}

// Puts the part at the scale `from`, then queues a tween to full size: from 0 it grows into place,
// from 5 it shrinks onto it. Setting the start scale at once keeps the part from flashing at its
// old size before the tween begins. A null part is skipped, so ShowRoutine can pass optional parts
// unchecked.
void CurrencyGrantMenu::Pop(const OrvanEngine::Ref<OrvanEngine::Transform>& target, float from, float duration, int32_t ease)
{
    const OrvanEngine::Ref<TweenSequencer> sequencer = SequencerOf(target);
    if (!sequencer)
        return;
    target->get_gameObject()->SetActive(true);
    currency_grant_detail::SetScale(target, from, from);
    auto tween = std::make_shared<Tween>(target, currency_grant_detail::kUnscaled, duration, 0.0f);
    tween->ScaleTo(true, ease, 1.0f, 1.0f, 1.0f);
    sequencer->Enqueue(tween);
}

OrvanEngine::Enumerator CurrencyGrantMenu::OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    m_Amount = kAmount;
    m_Claimed = false;
    m_Gain = 0;
    const Player* player = currency_grant_detail::CurrentPlayer();
    const int32_t level = player ? player->level : 0;
    if (LevelLabel)
        LevelLabel->set_text(OrvanEngine::String::New(std::string(kLevelPrefix) + std::to_string(level) + kLevelSuffix));
    if (AmountLabel)
        AmountLabel->set_text(OrvanEngine::String::New(ToText(m_Amount)));
    // Hidden until ShowRoutine finds a gain; Pop then switches it on again.
    if (GainBadge)
        GainBadge->get_gameObject()->SetActive(false);
    ScaleAll(0.0f);
    if (Backdrop)
        Backdrop->FadeTo(0, 0.0f, 0.0f);
    // The show runs as its own coroutine, so opening ends here without waiting for the pops. The
    // handle is kept so that CloseRoutine can stop it half-way.
    m_ShowRoutine = StartCoroutine(ShowRoutine());
    Log(std::string(kLogPrefix) + "level " + std::to_string(level) + ", " + ToText(m_Amount) + " " + EnumText(kKind) + " to collect");
    co_return;
}

OrvanEngine::Enumerator CurrencyGrantMenu::ShowRoutine()
{
    using namespace currency_grant_detail;
    const Player* player = CurrentPlayer();
    const auto* table = ServiceRegistry::GetObjectAs<LevelThresholdTable>(GameService::LevelData);
    // A missing player or level table counts as no gain, and a gain of 0 or less keeps the second
    // badge hidden.
    m_Gain = player && table ? GainOf(*table, player->level) : 0;
    const bool hasGain = m_Gain > 0;
    if (Backdrop)
        Backdrop->FadeTo(0, 0.25f, kBackdropAlpha);
    GAME_RUN_TO_END(WaitSeconds::Create(0.6f));
    if (HeaderPart)
        SetScale(HeaderPart, 0.0f, 0.5f);
    co_yield nullptr;
    Pop(HeaderPart, 0.0f, 0.345f, kBounceOut);
    GAME_RUN_TO_END(WaitSeconds::Create(0.6f));
    Pop(LevelLabel ? LevelLabel->get_transform() : nullptr, 0.0f, 0.24f, kBackOut);
    co_yield nullptr;
    Pop(LevelDetail, 0.0f, 0.24f, kBackOut);
    GAME_RUN_TO_END(WaitSeconds::Create(0.6f));
    if (AmountBadge)
    {
        const OrvanEngine::Vector2 at = AmountBadge->get_anchoredPosition();
        // With a gain the two badges stand at x -130 and 130; without one the amount stands alone
        // at 0. The x is set either way because an earlier opening may have moved it.
        AmountBadge->set_anchoredPosition(OrvanEngine::Vector2(hasGain ? -kBadgeOffset : 0.0f, at.y));
        Pop(OrvanEngine::Ref<OrvanEngine::Transform>(AmountBadge.Get()), 5.0f, 0.3f, kBounceOut);
    }
    co_yield nullptr;
    if (hasGain && GainBadge)
    {
        if (GainLabel)
            GainLabel->set_text(OrvanEngine::String::New(kGainPrefix + std::to_string(m_Gain)));
        const OrvanEngine::Vector2 at = GainBadge->get_anchoredPosition();
        GainBadge->set_anchoredPosition(OrvanEngine::Vector2(kBadgeOffset, at.y));
        Pop(OrvanEngine::Ref<OrvanEngine::Transform>(GainBadge.Get()), 5.0f, 0.3f, kBounceOut);
        co_yield nullptr;
    }
    Pop(FifthPart, 0.0f, 0.525f, kBackOut);
    co_yield nullptr;
    Pop(SixthPart, 0.0f, 0.525f, kBackOut);
    GAME_RUN_TO_END(WaitSeconds::Create(1.35f));
    Pop(TransformOf(FooterPart), 0.0f, 0.3f, kBackOut);
    m_ShowRoutine = nullptr;
    Log(std::string(kLogPrefix) + "shown" + (hasGain ? " with a gain of " + std::to_string(m_Gain) : std::string(" without a gain")));
}

bool CurrencyGrantMenu::OnClaimClicked()
{
    Player* player = currency_grant_detail::CurrentPlayer();
    // Once an opening: a window left open must not pay on every tap.
    if (m_Claimed || !player)
    {
        Log(std::string(kLogPrefix) + (player ? "already collected; nothing more is paid" : "no player; nothing is paid"));
        return false;
    }
    // Set before the payment, so the flag already stands if anything below leads back here. With
    // no player it stays false, and a later tap can still pay.
    m_Claimed = true;
    const double paid = CurrencyOps::Add(player, kKind, 0, std::string(), {}, m_Amount);
    SaveOps::Save(player);
    Log(std::string(kLogPrefix) + "collected " + ToText(paid) + " " + EnumText(kKind) + "; the player holds " + ToText(player->GetCurrency(kKind)));
    // A floor in play is left, as after its end.
    auto* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
    if (model && model->currentFloor)
        if (ICoroutineService* coroutines = ServiceRegistry::get_Coroutines())
            coroutines->RunDelayed(std::make_shared<ObjectKindArgs>(model->currentFloor, 0), 0.0f);
    return true;
}

void CurrencyGrantMenu::OnCloseClicked()
{
    // Ignored unless this window is on top and the manager is idle, so a tap during a transition
    // closes nothing.
    if (const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager())
        if (manager->GetTopMenuId() == kMenuId && !manager->get_IsBusy())
            manager->CloseMenu(true);
}

OrvanEngine::Enumerator CurrencyGrantMenu::CloseRoutine(bool immediate)
{
    using namespace currency_grant_detail;
    // Stopped first: a show still running would go on popping parts in while they are being
    // hidden.
    if (m_ShowRoutine)
    {
        StopCoroutine(m_ShowRoutine);
        m_ShowRoutine = nullptr;
    }
    Log(std::string(kLogPrefix) + "closed" + (m_Claimed ? std::string() : std::string(" without a claim")));
    if (immediate)
    {
        if (Backdrop)
            Backdrop->FadeTo(0, 0.0f, 0.0f);
        ScaleAll(0.0f);
        co_return;
    }
    if (Backdrop)
        Backdrop->FadeTo(0, 0.075f, 0.0f);
    for (const auto& entry : m_Sequencers)
        if (entry.second && entry.second->get_Transform())
        {
            // Pops still queued are dropped, or the shrink would have to wait behind them.
            entry.second->Clear();
            auto tween = std::make_shared<Tween>(entry.second->get_Transform(), kUnscaled, 0.075f, 0.0f);
            tween->ScaleTo(true, kBackIn, 0.0f, 0.0f, 0.0f);
            entry.second->Enqueue(tween);
        }
    // Only the backdrop is waited for; the parts shrink over the same 0.075 seconds. Without a
    // backdrop the routine ends at once.
    while (Backdrop && Backdrop->get_IsFading())
        co_yield nullptr;
}
} // namespace Game

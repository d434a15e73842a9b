#include "Game/Rewards/LevelMilestone.h"

#include <algorithm>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Shop/AugmentTabMenu.h"
#include "Game/Tutorials/ScreenSupport.h"
#include "Game/Utilities/CoroutineHelper.h"

namespace Game
{
namespace
{
std::unique_ptr<LevelMilestone>& MilestoneSlot()
{
    static auto* slot = new std::unique_ptr<LevelMilestone>();
    return *slot;
}

// The parts the facade does not hand out.
struct MilestoneParts
{
    std::shared_ptr<LevelMilestoneState> state;
    std::shared_ptr<LevelMilestoneActions> actions;
    std::shared_ptr<LevelMilestoneWatcher> watcher;
};

MilestoneParts& MilestonePartsSlot()
{
    static auto* parts = new MilestoneParts();
    return *parts;
}
} // namespace

int32_t LevelMilestoneState::get_Phase() const
{
    if (!m_Player)
        return kOpen;
    // A saved phase outside 0..2 is kept as it is, and taken as claimed: it never pays.
    const int32_t stored = m_Player->levelMilestonePhase;
    return stored >= kOpen && stored <= kClaimed ? stored : kClaimed;
}

void LevelMilestoneState::SetPhase(int32_t phase)
{
    if (!m_Player || get_Phase() == phase)
        return;
    m_Player->levelMilestonePhase = phase;
    RaiseChanged();
}

void LevelMilestoneState::set_Player(Player* player)
{
    m_Player = player;
    RaiseChanged();
}

void LevelMilestoneState::RaiseChanged()
{
    // A handler may add or remove handlers: the list as it was is called.
    const auto handlers = m_Changed;
    for (const auto& entry : handlers)
        if (entry.second)
            entry.second();
}

int32_t LevelMilestoneState::add_Changed(std::function<void()> handler)
{
    m_Changed.emplace_back(m_NextToken, std::move(handler));
    return m_NextToken++;
}

void LevelMilestoneState::remove_Changed(int32_t token)
{
    m_Changed.erase(std::remove_if(m_Changed.begin(), m_Changed.end(), [token](const auto& h) { return h.first == token; }), m_Changed.end());
}

LevelMilestoneActions::LevelMilestoneActions(OrvanEngine::Ref<OrvanEngine::MonoBehaviour> host, std::shared_ptr<LevelMilestoneState> state)
    : m_Host(std::move(host)), m_State(std::move(state))
{
}

bool LevelMilestoneActions::Claim()
{
    Character* hero = m_Player ? m_Player->get_ActiveCharacter() : nullptr;
    if (!hero || !m_State)
    {
        LogError(std::string(LevelMilestone::kLogPrefix) + "no player or hero to claim for");
        return false;
    }
    // A second tap, or a tap on a stale badge, must not pay twice.
    if (m_State->get_Phase() != LevelMilestoneState::kReady)
    {
        LogWarning(std::string(LevelMilestone::kLogPrefix) + "not ready (phase " + std::to_string(m_State->get_Phase()) + "); nothing claimed");
        return false;
    }
    CharacterOps::AddValue(hero, kTicketCounter, 1);
    m_State->SetPhase(LevelMilestoneState::kClaimed);
    Save();
    Log(std::string(LevelMilestone::kLogPrefix) + "claimed: " + hero->Name + " has " + std::to_string(CharacterOps::GetValue(*hero, kTicketCounter)) +
        " of counter 4; the shop opens on tab 2");
    OpenAugmentTab();
    return true;
}

void LevelMilestoneActions::Save() { SaveOps::Save(m_Player); }

void LevelMilestoneActions::OpenAugmentTab()
{
    if (m_Host != nullptr)
        CoroutineHelper::Start(m_Host, OpenAugmentTabRoutine());
    else
        LogError(std::string(LevelMilestone::kLogPrefix) + "no host to open the shop on");
}

OrvanEngine::Enumerator LevelMilestoneActions::OpenAugmentTabRoutine()
{
    auto parameters = OrvanEngine::New<AugmentTabMenu::InputParameters>();
    parameters->OverrideOpenTabIndex = kShopTab;
    static_assert(kShopMenu == ScreenSupport::kShopMenu);
    if (Ui::ServiceRegistry::get_MenuManager())
        GAME_FORWARD_ROUTINE(OrvanEngine::Ref<OrvanEngine::ScriptObject>(ScreenSupport::ShopPanelRoutine(parameters).Get()));
}

LevelMilestoneWatcher::LevelMilestoneWatcher(std::shared_ptr<LevelMilestoneState> state) : m_State(std::move(state)) {}

LevelMilestoneWatcher::~LevelMilestoneWatcher() { SetSubscribed(false); }

void LevelMilestoneWatcher::set_Player(Player* player)
{
    m_Player = player;
    SetSubscribed(player && m_State && m_State->get_Phase() == LevelMilestoneState::kOpen);
}

void LevelMilestoneWatcher::SetSubscribed(bool on)
{
    // The hub is the registry's of the moment: a restart (or a new world) replaces it, and the old
    // one may be gone. The one subscribed to is held until the watcher leaves it.
    IGameEvents* current = on ? ServiceRegistry::get_Events() : nullptr;
    const auto handler = GameEvent001Handler::BindRaw<&LevelMilestoneWatcher::OnFloorEntered>(this);
    if (m_Subscribed && m_Events != current)
    {
        m_Events->remove_FloorEntered(handler);
        m_Events = nullptr;
        m_HeldEvents.reset();
        m_Subscribed = false;
    }
    if (!on || m_Subscribed || !current)
        return;
    current->add_FloorEntered(handler);
    m_Events = current;
    m_HeldEvents = ServiceRegistry::HoldEvents();
    m_Subscribed = true;
}

void LevelMilestoneWatcher::OnFloorEntered(FloorState*)
{
    if (!LevelMilestone::Current())
        return;
    // Current() may have bound a player replaced since: its milestone, ready or claimed, is not ours to open.
    if (!m_Subscribed || !m_Player || !m_State || m_State->get_Phase() != LevelMilestoneState::kOpen || m_Player->modeState.get_IsRunActive())
        return;
    const int32_t level = PlayerRules::GetCappedLevel(*m_Player);
    const int32_t needed = Core::ServiceRegistry::get_Balance().LevelMilestoneLevel;
    if (level < needed)
        return;
    m_State->SetPhase(LevelMilestoneState::kReady);
    SetSubscribed(false);
    Log(std::string(LevelMilestone::kLogPrefix) + "ready at level " + std::to_string(level) + " (from " + std::to_string(needed) + ")");
}

LevelMilestone* LevelMilestone::Current()
{
    // A player replaced since the bind (a reset, another account) is bound anew: the old record is gone.
    MilestoneParts& parts = MilestonePartsSlot();
    if (IGameModel* model = ServiceRegistry::get_Game(); parts.state && model && model->get_Player() != parts.state->get_Player())
        Bind(model->get_Player());
    else if (parts.watcher && parts.watcher->get_IsSubscribed())
        parts.watcher->SetSubscribed(true);
    return MilestoneSlot().get();
}

void LevelMilestone::Install(OrvanEngine::Ref<OrvanEngine::MonoBehaviour> host)
{
    Clear();
    MilestoneParts& parts = MilestonePartsSlot();
    parts.state = std::make_shared<LevelMilestoneState>();
    parts.actions = std::make_shared<LevelMilestoneActions>(std::move(host), parts.state);
    parts.watcher = std::make_shared<LevelMilestoneWatcher>(parts.state);
    MilestoneSlot() = std::make_unique<LevelMilestone>(parts.actions, parts.state);
}

void LevelMilestone::Bind(Player* player)
{
    MilestoneParts& parts = MilestonePartsSlot();
    if (!parts.state)
        return;
    parts.state->set_Player(player);
    parts.actions->set_Player(player);
    parts.watcher->set_Player(player);
}

void LevelMilestone::Clear()
{
    MilestoneParts& parts = MilestonePartsSlot();
    if (parts.watcher)
        parts.watcher->Stop();
    parts = MilestoneParts();
    MilestoneSlot().reset();
}
} // namespace Game

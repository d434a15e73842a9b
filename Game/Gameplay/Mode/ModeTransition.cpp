/*
 * Swaps process-wide gameplay state when a survival run is entered and puts it back when the run
 * is left. The controller's ActiveChanged event reaches OnActiveChanged, which filters repeats and
 * calls Enter or Exit. Enter stores the combat scaling, the balance's level-record switch and the
 * AI engagement distance in members before overwriting them, so the two calls must strictly
 * alternate. While a run lasts, stat queries go through ModeBalanceOverride, which works out its
 * scale at each call from the run's current row and cycle.
 */
#include "Game/Gameplay/Mode/ModeTransition.h"

#include <sstream>

#include "Game/Gameplay/Mode/DoubleMath.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Mode/ModeDirector.h"
#include "Game/Gameplay/Mode/ModeHeroSwitcher.h"
#include "Game/Gameplay/Mode/ModeKit.h"
#include "Game/Gameplay/Mode/ModePorts.h"
#include "Game/Gameplay/Mode/ModeRun.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProductRegistry.h"
#include "Game/Gameplay/Player/ProgressRules.h"

namespace Game
{
namespace
{
constexpr const char* kTransitionLog = "Mode: ";

// Stat queries see only the purchases object it holds (nothing owned) while a run lasts.
class FixedOwnerLink final : public PlayerOwnerLink
{
public:
    // The link shares ownership of the purchases because GetModifierSource hands out a reference
    // into them; that reference holds as long as the link does.
    FixedOwnerLink(Player* player, std::shared_ptr<PlayerPurchases> source) : PlayerOwnerLink(player), m_Source(std::move(source)) {}
    ModifierSource& GetModifierSource() override { return *m_Source; }

private:
    std::shared_ptr<PlayerPurchases> m_Source;
};

std::shared_ptr<PlayerOwnerLink> CreateModeOwnerLink(Player* player)
{
    auto purchases = std::make_shared<PlayerPurchases>();
    purchases->Refresh();
    return std::make_shared<FixedOwnerLink>(player, std::move(purchases));
}
} // namespace

ModeScalingCoefficients ModeScalingCoefficients::FromBalance(const BalanceConfig& balance)
{
    // Positional initialisation: the order has to match c0, c1, c2 in the struct, or the growth
    // terms silently change places.
    return ModeScalingCoefficients{balance.ModeScaleBase, balance.ModeScalePerCycle, balance.ModeScalePerCycleSquared};
}

double ModeEntryFactors::Get(int32_t row) const { return Deref(m_Table.get()).GetEntry(row).factor; }

ModeBalanceOverride::ModeBalanceOverride(std::shared_ptr<ModeRun> run, std::shared_ptr<ModeEntryFactors> factors,
                                         std::shared_ptr<ModeScalingCoefficients> coefficients, std::shared_ptr<StatScalingRules> replaced)
    : m_Run(std::move(run)), m_Factors(std::move(factors)), m_Coefficients(std::move(coefficients)), m_Replaced(std::move(replaced))
{
}

// Nothing is cached, so a new row or cycle takes effect at the next query without installing the
// override again. With a factor of 1.2, coefficients 1, 0.5 and 0.25, and cycle 2, the growth is 1
// + 1 + 1 = 3 and the scale 3.6.
double ModeBalanceOverride::GetScale() const
{
    const ModeRun& run = Deref(m_Run.get());
    const ModeScalingCoefficients& c = Deref(m_Coefficients.get());
    const int32_t cycle = run.cycle;
    // The square as a 64-bit product: a deep cycle must not wrap.
    const int64_t square = static_cast<int64_t>(cycle) * cycle;
    // Cycle 0 leaves c0 alone, so the first pass is scaled by the entry's factor times c0. Cycle
    // 50000 squares to 2,500,000,000, already past a 32-bit integer.
    return Deref(m_Factors.get()).Get(run.row) * (c.c0 + cycle * c.c1 + static_cast<double>(square) * c.c2);
}

double ModeBalanceOverride::GetBaseValue(Character* character)
{
    // The replaced rules still supply the base, so the mode scales on top of them: a base of 100
    // at scale 3.6 gives 360.
    const double base = m_Replaced ? m_Replaced->GetBaseValue(character) : 1.0;
    // Deep cycles grow the scale without bound; a stat stays finite.
    return DoubleMath::MultiplySaturated(base, GetScale());
}

// The raw binding keeps only this object's address, hence the unsubscribing in Dispose. The
// controller's present state is not read: a run already active at this point is not entered until
// a change is raised.
ModeTransition::ModeTransition(Parts parts) : m_Parts(std::move(parts))
{
    Deref(m_Parts.controller.get()).ActiveChanged += Delegate<void(bool)>::BindRaw<&ModeTransition::OnActiveChanged>(this);
    m_Subscribed = true;
}

ModeTransition::~ModeTransition() { Dispose(); }

// Ends the subscription only; it does not call Exit, so the saved globals are not restored here.
// The flag lets the destructor follow an explicit call harmlessly.
void ModeTransition::Dispose()
{
    if (!m_Subscribed)
        return;
    m_Subscribed = false;
    m_Parts.controller->ActiveChanged -= Delegate<void(bool)>::BindRaw<&ModeTransition::OnActiveChanged>(this);
}

void ModeTransition::OnActiveChanged(bool value)
{
    // A repeated value must stop here: a second Enter would save the mode's own override, closed
    // switch and distance as the ones to restore, and the originals would be lost.
    if (value == m_Active)
        return;
    // Set before the work, so get_IsEntered already gives the new state to whatever Enter or Exit
    // calls.
    m_Active = value;
    if (value)
        Enter();
    else
        Exit();
}

void ModeTransition::Enter()
{
    Log(std::string(kTransitionLog) + "entering the survival mode");
    Deref(m_Parts.spawner).TakeDirector(m_Parts.director);
    if (IModeSwitchService* switches = m_Parts.switchService ? m_Parts.switchService() : nullptr)
        switches->SetOn(false);
    // One route or the other, never both: with a service the rules are handed over, otherwise they
    // subscribe themselves.
    if (IModeRewardRulesService* rules = m_Parts.rewardRulesService ? m_Parts.rewardRulesService() : nullptr)
        rules->Adopt(m_Parts.rewardRules);
    else if (m_Parts.rewardRules)
        m_Parts.rewardRules->Subscribe();
    if (IModeHud* hud = m_Parts.hud)
    {
        hud->SetButtonFlag(kSideButton, false);
        hud->ApplyButtonSet(true);
        hud->ShowModeWidgets(true);
    }
    const SurvivalModeConfig& config = Deref(m_Parts.config);
    // Must be read before SetCombatScaling below. It serves twice, as the override's base and as
    // the value Exit restores, and may be null.
    m_SavedScaling = BalanceStatics::GetCombatScaling();
    // A copy of the three numbers, so a balance edited during the run does not alter the growth
    // until the next entry.
    auto coefficients = std::make_shared<ModeScalingCoefficients>(ModeScalingCoefficients::FromBalance(Core::ServiceRegistry::get_Balance()));
    std::ostringstream growth;
    growth << kTransitionLog << "a cycle n scales by " << coefficients->c0 << " + " << coefficients->c1 << " n + " << coefficients->c2 << " n^2";
    Log(growth.str());
    BalanceStatics::SetCombatScaling(std::make_shared<ModeBalanceOverride>(m_Parts.run, m_Parts.entryFactors, std::move(coefficients), m_SavedScaling));
    // The balance's own switch, so that a floor entry during the run (which takes
    // the rules from the balance again) keeps the feature closed.
    BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    m_SavedBalanceSwitch = balance.LevelRecordFeature;
    balance.LevelRecordFeature = false;
    // The rules in force hold their own copy of the switch, so it is closed too instead of waiting
    // for the next floor entry.
    ProgressBalance::Current().levelRecordFeature = false;
    Log(std::string(kTransitionLog) + "the level-record feature is closed for the run (the balance's switch was " + (m_SavedBalanceSwitch ? "on" : "off") + ")");
    m_SavedEngageDistance = AppSettings::AiEngageDistance;
    AppSettings::AiEngageDistance = config.engageDistance;
    Deref(m_Parts.heroSwitcher).EnterModeHero();
    if (m_Parts.preloader)
        m_Parts.preloader->Subscribe();
    Player& player = Deref(m_Parts.player);
    player.ownerLink = CreateModeOwnerLink(&player);
}

void ModeTransition::Exit()
{
    Log(std::string(kTransitionLog) + "leaving the survival mode");
    Deref(m_Parts.player).CreateOwnerLink();
    if (m_Parts.preloader)
        m_Parts.preloader->Unsubscribe();
    // Still on the preset hero, whose abilities the kit changed; a run that
    // ended already gave its kit back, so this does nothing then.
    if (m_Parts.kitTracker)
        m_Parts.kitTracker->FinishRun();
    // Has to follow FinishRun, which needs the preset hero to be still active.
    Deref(m_Parts.heroSwitcher).RestoreHero();
    AppSettings::AiEngageDistance = m_SavedEngageDistance;
    BalanceStatics::SetCombatScaling(m_SavedScaling);
    m_SavedScaling = nullptr;
    Core::ServiceRegistry::get_Balance().LevelRecordFeature = m_SavedBalanceSwitch;
    // One saved flag, the balance's, is written to both places, so they agree after the run.
    ProgressBalance::Current().levelRecordFeature = m_SavedBalanceSwitch;
    Log(std::string(kTransitionLog) + "the balance's level-record switch is " + (m_SavedBalanceSwitch ? "on" : "off") + " again");
    if (IModeHud* hud = m_Parts.hud)
    {
        hud->SetButtonFlag(kSideButton, true);
        hud->ApplyButtonSet(false);
        hud->ShowModeWidgets(false);
    }
    if (IModeRewardRulesService* rules = m_Parts.rewardRulesService ? m_Parts.rewardRulesService() : nullptr)
        rules->Drop();
    else if (m_Parts.rewardRules)
        m_Parts.rewardRules->Unsubscribe();
    if (IModeSwitchService* switches = m_Parts.switchService ? m_Parts.switchService() : nullptr)
        switches->SetOn(true);
    Deref(m_Parts.spawner).DropDirector();
}
} // namespace Game

/*
 * Shows the points hint when the active character has points left and nothing else is in the way.
 * The conditions and the display step are function slots that other code fills in, and HintIsDue
 * reads them before OfferPointsHint takes a point and shows the text. The callback form and the
 * coroutine operation both end in that same method.
 */
#include "Game/Gameplay/Operations/HintOps.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
// An unset query counts as "no", so an unfilled slot does not hold the hint back.
bool Asks(const std::function<bool()>& query) { return query && query(); }

bool HintIsDue(Player& player, Character& active)
{
    if (Asks(HintOps::MenusBusy()) || Asks(HintOps::TutorialRunning()))
        return false;
    const std::shared_ptr<ModeController>& mode = Mode::ServiceRegistry::get_Controller();
    if (mode && mode->get_IsActive())
        return false;
    return active.Items.Values[HintOps::kPointsCounter] > 0 && PlayerRules::GetCappedLevel(player) >= HintOps::HintLevel();
}
} // namespace

bool HintOps::OfferPointsHint()
{
    Player& player = Deref(Deref(ServiceRegistry::get_Game()).get_Player());
    Character* active = player.get_ActiveCharacter();
    if (!HintIsDue(player, Deref(active)))
        return false;
    // Each hint uses up one point, so a counter of 2 allows two hints. The point is taken even
    // when no display step is set and the text only goes to the log.
    CharacterOps::AddValue(active, kPointsCounter, -1);
    const std::string text = TextUtils::ToUpper(LocalizedText::Get(kHintTextKey));
    if (const std::function<void(const std::string&)>& show = ShowMessageStep())
        show(text);
    else
        Log("Hint: " + text);
    return true;
}

void HintOps::OfferPointsHint(const std::function<void(bool)>& callback)
{
    const bool shown = OfferPointsHint();
    // The callback runs whether or not the hint was shown, and before this method returns.
    if (callback)
        callback(shown);
}

int32_t& HintOps::HintLevel()
{
    static int32_t level = 0;
    return level;
}

std::function<bool()>& HintOps::MenusBusy()
{
    // Allocated once and never deleted, so the slot stays usable while other static objects are
    // being destroyed.
    static auto* busy = new std::function<bool()>();
    return *busy;
}

std::function<bool()>& HintOps::TutorialRunning()
{
    static auto* running = new std::function<bool()>();
    return *running;
}

std::function<void(const std::string&)>& HintOps::ShowMessageStep()
{
    static auto* show = new std::function<void(const std::string&)>();
    return *show;
}

OrvanEngine::Enumerator OfferPointsHintOperation::Run()
{
    // The callback is passed as a parameter, not captured, so the coroutine keeps its own copy and
    // does not depend on this operation staying alive.
    return [](std::function<void(bool)> callback) -> OrvanEngine::Enumerator {
        HintOps::OfferPointsHint(callback);
        co_return;
    }(m_Callback);
}
} // namespace Game

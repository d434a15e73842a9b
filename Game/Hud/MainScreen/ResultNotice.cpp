/*
 * Runs a notice as one coroutine: an optional block check, the pause of a fight, a short wait, an
 * optional menu, then sound, banner, heal and hold, and last the completion hook and the fight's
 * return. The factories preset flags, and a setter counts until the routine reaches the step that
 * reads it. The console command goes through the same Create and Run. Services are looked up at
 * the step that needs them, and a missing one skips just that step.
 */
#include "Game/Hud/MainScreen/ResultNotice.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Hud/CharacterViews/CharacterSoundView.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Hud/MainScreen/BannerOverlay.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuManager.h"

namespace Game
{
namespace
{
// A notice's own heal: the reason the health event carries.
constexpr int32_t kNoticeHealReason = 0;

// Queues the phase change with the coroutine service at zero delay instead of writing it to the
// floor here; without the service the phase stays as it is.
void HandPhase(FloorPhase phase)
{
    if (ICoroutineService* coroutines = ServiceRegistry::get_Coroutines())
        coroutines->RunDelayed(std::make_shared<KindValueArgs>(phase, 0.0f), 0.0f);
}
} // namespace

ResultNotice::ResultNotice(std::string title, std::string subtitle, int32_t soundId)
    : m_Title(std::move(title)), m_Subtitle(std::move(subtitle)), m_SoundId(soundId)
{
}

std::shared_ptr<ResultNotice> ResultNotice::Create(const std::string& title, const std::string& subtitle)
{
    auto notice = std::make_shared<ResultNotice>(title, subtitle, kGeneralSound);
    notice->m_SkipCalmCheck = true;
    return notice;
}

std::shared_ptr<ResultNotice> ResultNotice::CreateResumingAndHealing(const std::string& title, const std::string& subtitle)
{
    auto notice = Create(title, subtitle);
    notice->m_ResumeCombat = true;
    notice->m_Heal = true;
    return notice;
}

// shared_from_this needs a notice already owned by a shared_ptr, as the factories make it; on one
// built on the stack it throws std::bad_weak_ptr.
OrvanEngine::Enumerator ResultNotice::Run() { return Routine(shared_from_this()); }

namespace
{
class NoticeCommand final : public IGameOperation
{
public:
    explicit NoticeCommand(const std::vector<std::string>& words)
    {
        const std::string& style = ConsoleWords::At(words, 0);
        if ((style != "plain" && style != "stamp") || words.size() < 2)
            ThrowArgument(std::string("Notice: usage: ") + ResultNotice::kWord + " plain|stamp TITLE [SUBTITLE...]");
        // Words from the third on form the subtitle, joined by single spaces: "stamp Victory Well
        // done" gives the title "Victory" and the subtitle "Well done". With two words it stays
        // empty.
        std::string subtitle;
        for (size_t i = 2; i < words.size(); ++i)
            subtitle += (i > 2 ? " " : "") + words[i];
        m_Notice = ResultNotice::Create(words[1], subtitle);
        m_Notice->set_Stamp(style == "stamp");
    }
    OrvanEngine::Enumerator Run() override { return m_Notice->Run(); }

private:
    std::shared_ptr<ResultNotice> m_Notice;
};
} // namespace

void ResultNotice::RegisterConsoleWord()
{
    // Every use of the word builds its own command, whose constructor throws on a wrong style or a
    // missing title, so no notice starts then.
    ConsoleCommands::Register(ConsoleCommandAttribute(kWord), "NoticeCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<NoticeCommand>(words); });
}

// Static, with the pointer by value: the coroutine frame then owns a share of the notice across
// its waits, where a member coroutine would keep a bare this.
OrvanEngine::Enumerator ResultNotice::Routine(std::shared_ptr<ResultNotice> self)
{
    // A blocked state ends the notice here for good: no banner, no heal, no OnCompleted, and the
    // fight is not touched.
    if (!self->m_SkipCalmCheck)
        if (const OrvanEngine::Ref<StateService> state = ServiceRegistry::get_StateService(); state && state->IsBlocked())
            co_return;
    // Kept for the end, so that only a notice that found the phase at Fight hands Fight back.
    bool paused = false;
    {
        IGameModel* model = ServiceRegistry::get_Game();
        const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
        paused = floor && floor->phase == static_cast<int32_t>(FloorPhase::Fight);
    }
    // The fight waits while the news is told.
    if (paused)
        HandPhase(FloorPhase::Skip);
    GAME_RUN_TO_END(WaitSeconds::Create(kCalmWait));
    if (self->m_MenuId != 0 && self->m_Option != 0)
    {
        const OrvanEngine::Ref<MenuManager> manager = Ui::ServiceRegistry::get_MenuManager();
        if (manager)
        {
            if (const auto opening = manager->OpenMenuWhenFree(self->m_MenuId, self->m_Option))
                co_yield opening;
            if (IUiEvents* events = Ui::ServiceRegistry::get_Events())
                events->RaiseMainScreenStepReached();
            if (const auto closed = manager->WaitUntilMenuClosed(self->m_MenuId))
                co_yield closed;
        }
    }
    if (Hud::IGameAudio* audio = Hud::CurrentGameAudio())
        audio->PlayById(self->m_SoundId, Hud::PlayParams());
    Log("Notice: \"" + self->m_Title + "\" and \"" + self->m_Subtitle + "\"");
    if (const OrvanEngine::Ref<Hud::HudController> hud = Hud::HudController::Current())
        if (const OrvanEngine::Ref<BannerOverlay> banner = hud->get_Banner())
            banner->Play(self->m_Title, self->m_Subtitle, self->m_Stamp ? BannerOverlay::kStamp : BannerOverlay::kPlain);
    GAME_RUN_TO_END(WaitSeconds::Create(kAfterBanner));
    if (self->m_Heal)
    {
        // Looked up after the waits, so the hero healed is the one active now, not the one at the
        // start.
        IGameModel* model = ServiceRegistry::get_Game();
        Player* player = model ? model->get_Player() : nullptr;
        if (Character* hero = player ? player->get_ActiveCharacter() : nullptr)
            // The heal op clamps to the maximum.
            CharacterOps::Heal(hero, kNoticeHealReason, hero->GetMaxHealth(true));
    }
    GAME_RUN_TO_END(WaitSeconds::Create(kHold));
    // The hook runs before Fight is handed back, and that happens only if there is still a current
    // floor.
    self->OnCompleted();
    // The fight paused for the notice goes on; the combat service has no separate resume to call.
    if (paused)
        if (IGameModel* model = ServiceRegistry::get_Game(); model && model->get_CurrentFloor())
            HandPhase(FloorPhase::Fight);
}
} // namespace Game

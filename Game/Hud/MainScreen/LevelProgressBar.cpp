/*
 * Fills the window shown during a floor load and moves its bar. OpenRoutine calls Fill before it
 * asks for the standard show, so message, tip and bar are set by then; afterwards progress arrives
 * through SetProgress. Fill also writes to the player: it shows the tip at nextTipIndex and stores
 * the following index, so each call uses up one tip.
 */
#include "Game/Hud/MainScreen/LevelProgressBar.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/UiStyle.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
void LoadingWindowSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

void LoadingWindowShow(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, bool shown)
{
    if (object)
        object->SetActive(shown);
}

Player* LoadingWindowPlayer()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}
} // namespace

// With 5 tips a stored 4 gives {4, 0}; a stored 9, out of range, is clamped to 4 and gives the
// same. The empty list has to leave early, as the clamp would get an upper bound of -1 and the
// modulo would divide by zero.
LevelProgressBar::TipTurn LevelProgressBar::TurnTip(int32_t stored, int32_t count)
{
    if (count <= 0)
        return {-1, 0};
    const int32_t shown = std::clamp(stored, 0, count - 1);
    return {shown, (shown + 1) % count};
}

void LevelProgressBar::OnFrameAwake()
{
    LoadingWindowSetText(CaptionA, LocalizedText::Get(kCaptionKey));
    LoadingWindowSetText(CaptionB, ToUpperInvariant(LocalizedText::Get(kTitleKey)));
    LoadingWindowSetText(MessageText, LocalizedText::Get(kFlagMessageKey));
}

OrvanEngine::Enumerator LevelProgressBar::PrepareRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    SetCloseButtonVisible(false);
    return FinishedRoutine();
}

OrvanEngine::Enumerator LevelProgressBar::OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    // This is a plain function returning an enumerator, so Fill runs at the call itself. It must
    // come before the move below, which gives the parameters away.
    Fill(parameters);
    return StandardShow(std::move(parameters), false);
}

void LevelProgressBar::Fill(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    bool flag = false;
    std::string message;
    if (parameters)
    {
        auto* boxed = dynamic_cast<InputParameters*>(parameters.Get());
        if (!boxed)
            ThrowInvalidCast("Specified cast is not valid.");
        flag = boxed->Flag;
        message = boxed->MessageText;
    }
    // PlainA to PlainC and the message group exclude each other: the three show only when there is
    // neither flag nor message.
    const bool plain = !flag && message.empty();
    LoadingWindowShow(PlainA, plain);
    LoadingWindowShow(PlainB, plain);
    LoadingWindowShow(PlainC, plain);
    // A set flag shows the flag message whatever message came with it.
    if (flag)
        LoadingWindowSetText(MessageText, ToUpperInvariant(LocalizedText::Get(kFlagMessageKey)));
    else if (!message.empty())
        LoadingWindowSetText(MessageText, message);
    LoadingWindowShow(MessageGroup, !plain);
    if (MessageIcon)
        MessageIcon->set_sprite(flag ? FlagIconSprite : MessageIconSprite);

    const std::vector<std::string>& keys = UiStyle::TipKeys();
    Player* player = LoadingWindowPlayer();
    // Without a player each opening shows the first tip, and no index is stored.
    const int32_t stored = player ? player->nextTipIndex : 0;
    const TipTurn turn = TurnTip(stored, static_cast<int32_t>(keys.size()));
    if (turn.shown < 0)
    {
        m_Tip.clear();
        LogError(kNoTipError + std::to_string(stored));
    }
    else
    {
        // The tip's figures: the player's record with the active hero's added.
        LevelRecord stats = player ? player->levelRecord : LevelRecord();
        const int32_t hero = player ? player->activeCharacterIndex : -1;
        // The index may be negative, past the end or point at an empty slot; in these cases the
        // player's figures stand alone. The merge works on a copy, so the player's own record
        // keeps its values.
        if (player && hero >= 0 && static_cast<size_t>(hero) < player->characters.size() && player->characters[static_cast<size_t>(hero)])
            stats.Merge(player->characters[static_cast<size_t>(hero)]->Stats);
        m_Tip = MenuHelper::FormatRecordSummary(keys[static_cast<size_t>(turn.shown)], RecordSummary::From(stats));
    }
    LoadingWindowSetText(TipText, m_Tip);
    if (player)
        player->nextTipIndex = turn.next;

    // Set directly, not animated, so the bar does not slide back from the last load's value.
    m_LastProgress = 0.0f;
    if (ProgressBar)
        ProgressBar->SetValue(0.0f);
}

void LevelProgressBar::SetProgress(float value)
{
    // This is the target value; the bar itself reaches it only after kProgressSeconds.
    m_LastProgress = value;
    if (ProgressBar)
        ProgressBar->AnimateTo(std::nullopt, nullptr, value, kProgressSeconds, 0.0f);
}
} // namespace Game

/*
 * Drives the HUD panel that tells how far a floor has come: kills left, the boss's rating, the
 * enemies' health bar, the floor markers and the floor option. Each frame Update calls Refresh,
 * which gathers the game's state into ProgressFacts, lets DecideProgressView pick a view and
 * switches the objects to match. Damage and death events only raise dirty marks, which the next
 * Update turns into one recount or one bar move. SetFloor binds the panel to another floor and
 * lets LateUpdate settle it once more. The free functions at the top make the choices and do the
 * arithmetic without touching the scene.
 */
#include "Game/Hud/Hud/HudProgressPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/ConfigTables.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/LevelTables.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Hud/Hud/HudAbilityButton.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"

namespace Game::Hud
{
// None makes SetMarker write the floor's number instead of a picture. A special floor wins over
// everything, and floor 0 skips the entry test, so it gets an icon even without a definition. A
// known, ordinary floor 5 gets None without entries, Alternative with them, and Special with them
// during a mode run.
FloorMarkerIcon ChooseMarkerIcon(int32_t floor, bool known, bool special, bool hasEntries, bool modeRunActive)
{
    if (known && special)
        return FloorMarkerIcon::Special;
    if (floor != 0 && !(known && hasEntries))
        return FloorMarkerIcon::None;
    return modeRunActive ? FloorMarkerIcon::Special : FloorMarkerIcon::Alternative;
}

// The bar grows with the kills made: 5 of 20 left gives v = 0.25 and a value of 0.75. It is ready
// only when nothing is left.
KillBar KillBarFor(int32_t remaining, int32_t required)
{
    // A floor that asks nothing is done; a count beyond what it asks is none made yet.
    const float v = required > 0 ? static_cast<float>(std::max(remaining, 0)) / static_cast<float>(required) : 0.0f;
    KillBar bar;
    bar.ready = v <= 0.0f;
    // Once a kill is made the bar shows at least a tenth: 19 of 20 left would be 0.05 and is
    // raised to 0.1, while 20 of 20 stays at 0. With 25 of 20 left v is 1.25, and the clamp lifts
    // -0.25 to 0.
    const float lowest = v < 1.0f ? 0.1f : 0.0f;
    bar.value = std::clamp(1.0f - v, lowest, 1.0f);
    return bar;
}

float EnemyBarValue(int32_t activeCount, double current, double maximum)
{
    if (activeCount <= 0)
        return 0.0f;
    // A sum without a maximum (or not a number) shows the least a standing enemy shows.
    const double ratio = maximum > 0.0 ? current / maximum : 0.0;
    // Written as a negated >= because every comparison with NaN is false, so NaN takes this branch
    // as well. 30 of 1000 health is 0.03 and shows as 0.075.
    if (!(ratio >= 0.075))
        return 0.075f;
    return static_cast<float>(std::min(ratio, 1.0));
}

// The order of the tests is the rule: a blocked, forced-off or finished state hides the panel even
// when the boss is ready, and the kill count shows only when neither test applies.
ProgressPanelView DecideProgressView(const ProgressFacts& facts)
{
    if (facts.blocked || facts.inputForcedOff || facts.finished)
        return ProgressPanelView::Hidden;
    if (facts.bossReady)
    {
        const bool fighting = facts.phase == 3 || facts.phase == 4;
        // Outside the two fight phases, or with that one menu on top, the answer is
        // DifficultyHidden and not Hidden, so Refresh keeps the rating up to date although neither
        // view is on.
        return fighting && facts.topMenu != HudProgressPanel::kDifficultyHiddenMenu ? ProgressPanelView::Difficulty : ProgressPanelView::DifficultyHidden;
    }
    return ProgressPanelView::Progress;
}

// True only on a step into or out of the counting view, so a bar that SetCharacter puts up during
// the boss stage is not taken down a frame later. Hidden to Progress and Progress to Difficulty
// hide the bar; Progress to Hidden and Hidden to Difficulty leave it alone.
bool HudProgressPanel::HidesBossBar(ProgressPanelView before, ProgressPanelView after)
{
    const bool wasCounting = before == ProgressPanelView::Progress, counting = after == ProgressPanelView::Progress;
    if (counting)
        return !wasCounting;
    return wasCounting && after != ProgressPanelView::Hidden;
}

namespace
{
// Looked up at each call and not kept, as the current floor changes; callers must expect null.
FloorState* ProgressFloor()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_CurrentFloor() : nullptr;
}

Player* ProgressPlayer()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}

// Compares with the object's own flag, not with its parents', and skips a call that would change
// nothing, since Refresh comes through here every frame.
void ProgressSetActive(const OrvanEngine::Ref<OrvanEngine::GameObject>& go, bool active)
{
    if (go && go->get_activeSelf() != active)
        go->SetActive(active);
}

// Unlike activeSelf, this is also false when a parent is off.
bool ProgressActiveInHierarchy(const OrvanEngine::Ref<OrvanEngine::GameObject>& go) { return go && go->get_activeInHierarchy(); }

// Loads the sheet on first need, so Awake does not depend on another part of the HUD having loaded
// it. Without a sprite cache the result is null, which SetMarker treats as no icon.
OrvanEngine::Ref<OrvanEngine::Sprite> ProgressSprite(const char* name)
{
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    if (!cache)
        return nullptr;
    if (!cache->IsSheetLoaded(HudAbilityButton::kSheet))
        cache->LoadSheet(HudAbilityButton::kSheet);
    return cache->GetLoadedSprite(HudAbilityButton::kSheet, name);
}

// The mark under the floor markers: whether a mode run is active.
void ProgressMarkModeRun(const OrvanEngine::Ref<OrvanEngine::GameObject>& noMode, const OrvanEngine::Ref<OrvanEngine::GameObject>& mode)
{
    const Player* player = ProgressPlayer();
    const bool run = player && player->modeState.get_IsRunActive();
    ProgressSetActive(noMode, !run);
    ProgressSetActive(mode, run);
    Log(std::string(HudProgressPanel::kLogPrefix) + "the progress panel marks " + (run ? "a mode run" : "no mode run") + " at frame " +
        std::to_string(OrvanEngine::Time::get_frameCount()));
}

// Floor n's definition (1 is the first); none beyond the table.
const FloorDefinition* ProgressFloorDefinition(const DungeonLevelRegistry* levels, int32_t floor)
{
    // SetFloor asks for up to two floors ahead, so a number past the end of the table is an
    // ordinary case on the last floors.
    if (!levels || floor < 1 || floor > static_cast<int32_t>(levels->get_Floors().size()))
        return nullptr;
    return levels->get_Floors()[static_cast<size_t>(floor - 1)].get();
}
} // namespace

std::string HudProgressPanel::GetRemainingText(int32_t count)
{
    if (count <= 0)
        return LocalizedText::Get(kNoneLeftKey);
    // One has a text of its own; only the text for several takes the number, as its "count" value.
    if (count == 1)
        return LocalizedText::Get(kOneLeftKey);
    TextContext context;
    context.Set("count", count);
    return LocalizedText::Get(kSeveralLeftKey, context);
}

void HudProgressPanel::Awake()
{
    ProgressSetActive(ProgressView, false);
    ProgressSetActive(DifficultyView, false);
    ProgressSetActive(CharacterBar, false);
    const std::string first = TextUtils::ToUpper(LocalizedText::Get(kFirstLabelKey));
    for (const OrvanEngine::Ref<OrvanEngine::UI::Text>& label : {LabelA, LabelB})
        if (label)
            label->set_text(OrvanEngine::String::New(first));
    if (LabelC)
        LabelC->set_text(OrvanEngine::String::New(TextUtils::ToUpper(LocalizedText::Get(kSecondLabelKey))));
    if (FloorToggle)
        FloorToggle->onValueChanged->AddListener(OrvanEngine::ScriptAction<bool>(OrvanEngine::RefTo(this), &HudProgressPanel::OnFloorToggleChanged));
    if (FlipButton)
        FlipButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &HudProgressPanel::FlipFloorToggle));
    // These must be in place before SetMarker runs, as it picks its icon from them and compares
    // the pick with m_SpecialIcon.
    m_NormalMarker = ProgressSprite(kNormalMarkerSprite);
    m_SpecialMarker = ProgressSprite(kSpecialMarkerSprite);
    m_AlternativeIcon = ProgressSprite(kAlternativeIconSprite);
    m_SpecialIcon = ProgressSprite(kSpecialIconSprite);
    // The highlight is the colour the third marker was set up with. It has to be read before the
    // first SetMarker call, which overwrites that colour, often with white.
    if (Marker2 && Marker2->Background)
        m_Highlight = Marker2->Background->get_color();
}

// Null can also mean that the sprite was not found in Awake, so callers test the sprite and not
// just the icon kind.
OrvanEngine::Ref<OrvanEngine::Sprite> HudProgressPanel::SpriteFor(FloorMarkerIcon icon) const
{
    switch (icon)
    {
    case FloorMarkerIcon::Special: return m_SpecialIcon;
    case FloorMarkerIcon::Alternative: return m_AlternativeIcon;
    default: return nullptr;
    }
}

void HudProgressPanel::SetMarker(int32_t floor, const OrvanEngine::Ref<HudFloorMarker>& marker, bool highlight)
{
    if (!marker)
        return;
    marker->get_gameObject()->SetActive(true);
    const DungeonLevelRegistry* levels = ServiceRegistry::get_DungeonLevels();
    const FloorDefinition* definition = ProgressFloorDefinition(levels, floor);
    const Player* player = ProgressPlayer();
    // A definition is only ever found through levels, so levels needs no null test of its own
    // here.
    const bool special = definition && (definition->Kind == FloorKind::Special || definition == levels->get_SpecialFloor().get());
    const FloorMarkerIcon choice = ChooseMarkerIcon(floor, definition != nullptr, special, definition && definition->HasEntries(),
                                                    player && player->modeState.get_IsRunActive());
    const OrvanEngine::Ref<OrvanEngine::Sprite> sprite = SpriteFor(choice);
    // The sprite is tested first because two missing sprites would compare equal, and an ordinary
    // marker would then be drawn as special.
    const bool specialIcon = sprite && sprite == m_SpecialIcon;
    if (marker->Icon)
    {
        marker->Icon->set_sprite(sprite);
        marker->Icon->set_enabled(static_cast<bool>(sprite));
    }
    if (marker->Background)
    {
        marker->Background->set_sprite(specialIcon ? m_SpecialMarker : m_NormalMarker);
        // The highlight goes only to markers with the special icon. All others are set back to
        // white, as the same three markers are reused from floor to floor.
        marker->Background->set_color(specialIcon && highlight ? m_Highlight : OrvanEngine::Color(1, 1, 1, 1));
    }
    // Goes by the sprite really found, not by the choice, so a marker whose picture is missing
    // still shows its number.
    if (marker->Number)
        marker->Number->set_text(OrvanEngine::String::New(sprite ? std::string() : std::to_string(floor)));
}

// Binds the panel to a floor. Floor 7 fills the markers with 7, 8 and 9, of which the last two may
// be highlighted; floor 0 has a single marker and the strip's behaviour switched off.
void HudProgressPanel::SetFloor(int32_t floorNumber)
{
    // Lets LateUpdate settle the panel again for the new floor.
    m_LateRefreshDone = false;
    m_Floor = floorNumber;
    if (StripBehaviour)
        StripBehaviour->set_enabled(floorNumber != 0);
    if (floorNumber != 0)
    {
        SetMarker(floorNumber, Marker0, false);
        SetMarker(floorNumber + 1, Marker1, true);
        SetMarker(floorNumber + 2, Marker2, true);
    }
    else
    {
        SetMarker(0, Marker0, false);
        for (const OrvanEngine::Ref<HudFloorMarker>& marker : {Marker1, Marker2})
            if (marker)
                marker->get_gameObject()->SetActive(false);
    }
    // Reads m_Floor, so it has to come after the assignment above.
    ShowFloorToggle();
    // An override lasts only until the next floor is bound. It must be gone before
    // UpdateDifficulty runs below, or the new floor would be given the old floor's rating.
    m_HasOverride = false;
    m_DifficultyOverride.clear();
    // The HUD binds the floor as the mode enters it, before the floor's entry is announced.
    ProgressMarkModeRun(NoModeObject, ModeObject);
    UpdateDifficulty();
}

void HudProgressPanel::ShowFloorToggle()
{
    const bool offered = Player::IsFloorToggleAvailable(m_Floor);
    ProgressSetActive(ToggleRow, offered);
    const Player* player = ProgressPlayer();
    const bool on = player && player->GetFloorToggle();
    if (FloorToggle)
    {
        // While this is set OnFloorToggleChanged ignores the toggle, so showing the player's
        // choice is not mistaken for making one.
        m_ShowingToggle = true;
        FloorToggle->Set(on, false);
        m_ShowingToggle = false;
    }
    Log(std::string(kLogPrefix) + "the progress panel's floor option is " + (offered ? "offered" : "not offered") + " on floor " + std::to_string(m_Floor) +
        " and reads " + (on ? "on" : "off") + " at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
}

// Reached from the toggle's own listener and from FlipFloorToggle. The player holds the value that
// counts; the toggle only displays it.
void HudProgressPanel::OnFloorToggleChanged(bool value)
{
    Player* player = ProgressPlayer();
    if (m_ShowingToggle || !player)
        return;
    player->SetFloorToggle(value);
    Log(std::string(kLogPrefix) + "the floor option is set " + (value ? "on" : "off") + (player->modeState.get_IsRunActive() ? " in the mode run" : "") +
        " on floor " + std::to_string(m_Floor) + " at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
}

void HudProgressPanel::FlipFloorToggle()
{
    Player* player = ProgressPlayer();
    if (!player)
        return;
    // Starts from the player's stored value and not from what the toggle displays. The handler has
    // to run before m_ShowingToggle is raised, or it would drop the new value; the toggle is
    // brought in line afterwards.
    const bool value = !player->GetFloorToggle();
    OnFloorToggleChanged(value);
    if (FloorToggle)
    {
        m_ShowingToggle = true;
        FloorToggle->Set(value, false);
        m_ShowingToggle = false;
    }
}

// Null lifts the override, while an empty string is still an override and keeps UpdateDifficulty
// from asking for a rating. Nothing is redrawn here: the change shows at the next
// UpdateDifficulty.
void HudProgressPanel::set_DifficultyOverride(const std::string* key)
{
    m_HasOverride = key != nullptr;
    m_DifficultyOverride = key ? *key : std::string();
}

void HudProgressPanel::SetCharacter(const Character* character)
{
    if (!character)
    {
        // Logged only when the bar was really on, since this is also called on each floor entry,
        // whether or not a boss was shown.
        if (CharacterBar && CharacterBar->get_activeSelf())
            Log(std::string(kLogPrefix) + "the progress panel's boss bar is hidden at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
        ProgressSetActive(CharacterBar, false);
        return;
    }
    ProgressSetActive(CharacterBar, true);
    // The bar names the character as the floor's banner does: its prototype's display name.
    const std::string shown = TextUtils::ToUpper(character->Prototype ? LocalizedText::Get(character->get_DisplayName()) : character->Name);
    if (CharacterName)
        CharacterName->set_text(OrvanEngine::String::New(shown));
    if (CharacterHealth)
        CharacterHealth->SetValue(1.0f);
    // Matches the full bar just set, so UpdateEnemyBar logs only a move away from it.
    m_EnemyBarTarget = 1.0f;
    Log(std::string(kLogPrefix) + "the progress panel's boss bar shows \"" + shown + "\" (" + character->Name + ") at full health at frame " +
        std::to_string(OrvanEngine::Time::get_frameCount()));
}

// Runs each frame from Update, again on a phase change and once per floor from LateUpdate, so
// every branch must bear repeating. Without a floor, a battlefield or a player the panel stays as
// it was.
void HudProgressPanel::Refresh()
{
    FloorState* floor = ProgressFloor();
    Player* player = ProgressPlayer();
    if (!floor || !floor->battlefield || !player)
        return;
    ProgressFacts facts;
    const OrvanEngine::Ref<StateService> state = ServiceRegistry::get_StateService();
    facts.blocked = state && state->IsBlocked();
    const Ui::InputController* input = Ui::ServiceRegistry::get_Input();
    facts.inputForcedOff = input && input->GetInputOverride(6) == 2;
    facts.finished = floor->battlefield->finished != 0 || floor->closed;
    facts.bossReady = player->IsBossReady(*floor);
    facts.phase = floor->phase;
    const OrvanEngine::Ref<MenuManager>& menus = Ui::ServiceRegistry::get_MenuManager();
    facts.topMenu = menus ? menus->GetTopMenuId() : 0;
    const ProgressPanelView view = DecideProgressView(facts);
    // Needs the view of the previous call, so it comes before m_View is overwritten.
    const bool hideBar = HidesBossBar(m_View, view);
    m_View = view;
    switch (view)
    {
    case ProgressPanelView::Hidden:
        ProgressSetActive(ProgressView, false);
        ProgressSetActive(DifficultyView, false);
        return;
    case ProgressPanelView::Difficulty:
    case ProgressPanelView::DifficultyHidden:
        if (view == ProgressPanelView::Difficulty && DifficultyView && !DifficultyView->get_activeSelf())
            Log(std::string(kLogPrefix) + "the progress panel shows the difficulty view at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
        ProgressSetActive(DifficultyView, view == ProgressPanelView::Difficulty);
        ProgressSetActive(ProgressView, false);
        // Not every frame: the boss stage shows its character here, once the kills are made.
        if (hideBar)
            SetCharacter(nullptr);
        UpdateDifficulty();
        return;
    case ProgressPanelView::Progress:
        // The view is already on: from here later kills arrive through m_ProgressDirty, which lets
        // the bar animate instead of jumping.
        if (ProgressActiveInHierarchy(ProgressView))
            return;
        ProgressSetActive(ProgressView, true);
        ProgressSetActive(DifficultyView, false);
        if (hideBar)
            SetCharacter(nullptr);
        // The view has to be switched on first, because UpdateProgress gives up on an inactive
        // one.
        UpdateProgress(true);
        return;
    }
}

// With instant the bar is set directly and the ready effect is held back, which suits a panel that
// has just appeared. Otherwise the bar slides to its value and the effect may play.
void HudProgressPanel::UpdateProgress(bool instant)
{
    // Cleared even when the view is off: Refresh makes a fresh count as it switches the view on,
    // so the mark is not needed until then.
    m_ProgressDirty = false;
    if (!ProgressActiveInHierarchy(ProgressView))
        return;
    FloorState* floor = ProgressFloor();
    Player* player = ProgressPlayer();
    // Before the floor's entry has set its allowance and the hero stands on it there is no count to
    // show (not "none left"): the first count is shown at once when there is.
    if (!floor || !player || !floor->definition || floor->phase == 0 || player->characters.empty() || !player->get_ActiveCharacter())
    {
        // Update tries again every frame while this is set.
        m_CountPending = true;
        return;
    }
    m_CountPending = false;
    // The floor's own count: the spawner and the floor's end ask the same.
    const int32_t kind = floor->definition->get_FloorKind();
    const bool runFlag = player->GetRunFlag(false);
    const int32_t remaining = player->GetRemainingKills(kind, false, runFlag);
    const int32_t required = player->GetRequiredKills(kind, false, runFlag);
    const bool changed = remaining != m_Remaining || required != m_Required;
    m_Remaining = remaining;
    m_Required = required;
    // Only the text and the log line wait for a change; the bar below is driven on every call.
    if (changed)
    {
        m_Text = GetRemainingText(remaining);
        if (RemainingText)
            RemainingText->set_text(OrvanEngine::String::New(m_Text));
    }
    // With 12 of 20 left the bar goes to 0.4; with none left it goes to 1 and is ready.
    const KillBar bar = KillBarFor(remaining, required);
    if (bar.ready && !instant && ReadyEffect)
    {
        ReadyEffect->Play();
        Log(std::string(kLogPrefix) + "the progress panel's ready effect plays at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    }
    if (ProgressBar)
    {
        if (instant)
            ProgressBar->SetValue(bar.value);
        else
            ProgressBar->AnimateTo(std::nullopt, nullptr, bar.value, kProgressSeconds, 0.0f);
    }
    if (changed)
    {
        char line[200];
        std::snprintf(line, sizeof line, "progress panel reads \"%s\", %d of %d kills left, bar to %.3f%s, at frame %d", m_Text.c_str(), remaining, required,
                      static_cast<double>(bar.value), instant ? " at once" : "", OrvanEngine::Time::get_frameCount());
        Log(std::string(kLogPrefix) + line);
    }
}

// An empty result means that the floor names no character or that something the rating needs is
// not there yet; UpdateDifficulty then keeps what it last showed. All the tests stand before
// GetCharacterKey so that it is asked only with a known prototype, an active character, the
// encounter facts and a config.
std::string HudProgressPanel::RateNamedCharacter(Player& player, const FloorState& floor)
{
    const CharacterPrototypeRegistry* prototypes = ServiceRegistry::get_CharacterPrototypes();
    const std::string& named = PlayerRules::NamedCharacterOf(floor);
    if (named.empty() || !prototypes || !prototypes->Has(named) || !player.get_ActiveCharacter() || !GameplayConstants::EncounterFacts() ||
        !ConfigProvider::Current().get_Config())
        return std::string();
    return ConfigTables::GetCharacterKey(player, floor.floorNumber, floor.get_HasContent(), named);
}

// The first match in field order wins, and an entry without a Key is passed over. The comparison
// is exact, so upper and lower case matter.
HudDifficultyEntry* HudProgressPanel::FindDifficultyEntry(const std::string& key) const
{
    for (const OrvanEngine::Ref<HudDifficultyEntry>& entry : {Difficulty0, Difficulty1, Difficulty2, Difficulty3})
        if (entry && entry->Key && entry->Key->ToUTF8() == key)
            return entry.Get();
    LogError(std::string(kLogPrefix) + "the progress panel has no difficulty entry " + key);
    return nullptr;
}

void HudProgressPanel::UpdateDifficulty()
{
    const FloorState* floor = ProgressFloor();
    Player* player = ProgressPlayer();
    if (!floor || PlayerRules::NamedCharacterOf(*floor).empty() || !player)
        return;
    // An override replaces the rating altogether, and no rating is worked out while one is set.
    const std::string key = m_HasOverride ? m_DifficultyOverride : RateNamedCharacter(*player, *floor);
    m_DifficultyKey = key;
    // Called every frame of the boss stage, so an unchanged key must stop here, or the pulse would
    // start afresh each time. An empty key leaves the last rating on display.
    if (key.empty() || key == m_ShownDifficultyKey)
        return;
    // Shown even when no entry matches: the error is logged once, not every frame.
    m_ShownDifficultyKey = key;
    const HudDifficultyEntry* entry = FindDifficultyEntry(key);
    if (!entry)
        return;
    const std::string name = TextUtils::ToLower(entry->NameKey ? LocalizedText::Get(entry->NameKey->ToUTF8()) : std::string());
    if (DifficultyName)
        DifficultyName->set_text(OrvanEngine::String::New(name));
    if (DifficultyPulse && DifficultyPulse->SourceImage)
        DifficultyPulse->SourceImage->set_sprite(entry->Icon);
    if (DifficultyGraphic)
        DifficultyGraphic->set_color(entry->Colour);
    // Comes before PlayDifficultyPulse, which asks whether the pulse is enabled: an entry with
    // Pulse off is shown without one.
    if (DifficultyPulse)
        DifficultyPulse->set_enabled(entry->Pulse);
    Log(std::string(kLogPrefix) + "the progress panel rates the boss " + key + " (\"" + name + "\") at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    PlayDifficultyPulse();
}

void HudProgressPanel::PlayDifficultyPulse()
{
    if (DifficultyPulse && DifficultyPulse->get_isActiveAndEnabled())
        DifficultyPulse->Play(PulseScale, PulseDuration, PulseGap, PulseSeconds);
}

// The bar stands for all living enemies together, not for one character: 300 of 400 and 100 of 400
// health make 400 / 800 = 0.5. The dead are left out of both sums.
void HudProgressPanel::UpdateEnemyBar()
{
    m_EnemyBarDirty = false;
    // A hit taken while the bar is hidden needs no later move, since SetCharacter starts the bar
    // at full when it shows it.
    if (!CharacterHealth || !CharacterHealth->get_gameObject()->get_activeInHierarchy())
        return;
    const FloorState* floor = ProgressFloor();
    if (!floor || !floor->battlefield)
        return;
    double current = 0, maximum = 0;
    for (const CharacterRef& c : floor->battlefield->characters)
        if (c && !c->IsDead && c->IsEnemy)
        {
            current += c->Health;
            maximum += c->GetMaxHealth(true);
        }
    const float value = EnemyBarValue(floor->battlefield->CountActiveCharacters(), current, maximum);
    CharacterHealth->AnimateTo(std::nullopt, nullptr, value, kEnemyBarSeconds, 0.0f);
    // The target serves only to log each new goal once; the animation above is started on every
    // call.
    if (value != m_EnemyBarTarget)
    {
        char line[160];
        std::snprintf(line, sizeof line, "the progress panel's boss bar goes to %.3f at frame %d", static_cast<double>(value), OrvanEngine::Time::get_frameCount());
        Log(std::string(kLogPrefix) + line);
        m_EnemyBarTarget = value;
    }
}

void HudProgressPanel::Update()
{
    // Goes first because it may switch on the view that UpdateProgress needs to find active.
    Refresh();
    if (m_EnemyBarDirty)
        UpdateEnemyBar();
    // A pending first count goes before a dirty one, so the first number appears without a sliding
    // bar or the ready effect.
    if (m_CountPending)
        UpdateProgress(true);
    else if (m_ProgressDirty)
        UpdateProgress(false);
}

void HudProgressPanel::LateUpdate()
{
    // Once the floor is bound and its fight is on, the panel settles after everything else in the frame
    // has moved; not while a menu comes or goes, since that changes the top menu it looks at.
    if (m_LateRefreshDone)
        return;
    const FloorState* floor = ProgressFloor();
    const OrvanEngine::Ref<MenuManager>& menus = Ui::ServiceRegistry::get_MenuManager();
    // Tried again each frame until all of this holds; only a finished settling sets the flag, and
    // SetFloor clears it.
    if (!floor || (menus && menus->get_IsBusy()) || (floor->phase != 3 && floor->phase != 4))
        return;
    Refresh();
    m_LateRefreshDone = true;
    Log(std::string(kLogPrefix) + "the progress panel settles on floor " + std::to_string(m_Floor) + " at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
}

void HudProgressPanel::OnFloorEntered(FloorState*)
{
    // A new floor's entry: the last floor's boss has no place on it.
    SetCharacter(nullptr);
    // Does no count while the counting view is off; Refresh then makes it when the view comes on.
    UpdateProgress(true);
    ProgressMarkModeRun(NoModeObject, ModeObject);
}

// Acts at once instead of waiting for the next Update.
void HudProgressPanel::OnPhaseChanged(FloorPhase, FloorPhase) { Refresh(); }

// Only marks the bar, so many hits in one frame cost a single walk over the battlefield, and that
// walk sees the health left after them.
void HudProgressPanel::OnDamage(Character*, Character* target, OrvanEngine::Vector3, double, bool, bool, bool, HitKind, SkillKind, HitSource)
{
    if (target && target->IsEnemy)
        m_EnemyBarDirty = true;
}

void HudProgressPanel::OnCharacterDied(Character* victim, Character* killer, bool, SkillKind)
{
    if (victim && victim->IsEnemy)
        m_EnemyBarDirty = true;
    // A hero's death, or a death without a killer, asks for no recount.
    if (killer && victim && !victim->IsHero)
        m_ProgressDirty = true;
}

// The event's numbers are not used: the next Update asks the player for the remaining and required
// kills again.
void HudProgressPanel::OnFloorsAdvanced(Player*, int32_t, int32_t, int32_t) { m_ProgressDirty = true; }

void HudProgressPanel::OnAugmentAdded(Player*, const std::string&) { m_ProgressDirty = true; }

// m_Subscribed keeps a repeated call from adding every handler twice, which would run each of them
// twice per event. It stays false when there is no events service, so OnDisable then has nothing
// to take off.
void HudProgressPanel::OnEnable()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || m_Subscribed)
        return;
    const OrvanEngine::Ref<HudProgressPanel> self = OrvanEngine::RefTo(this);
    events->add_FloorEntered(GameEvent001Handler::Bind<&HudProgressPanel::OnFloorEntered>(self));
    events->add_FloorPhaseChanged(GameEvent008Handler::Bind<&HudProgressPanel::OnPhaseChanged>(self));
    events->add_DamageDealt(GameEvent016Handler::Bind<&HudProgressPanel::OnDamage>(self));
    events->add_CharacterDied(GameEvent013Handler::Bind<&HudProgressPanel::OnCharacterDied>(self));
    events->add_FloorsAdvanced(GameEvent064Handler::Bind<&HudProgressPanel::OnFloorsAdvanced>(self));
    events->add_AugmentAdded(GameEvent095Handler::Bind<&HudProgressPanel::OnAugmentAdded>(self));
    m_Subscribed = true;
}

void HudProgressPanel::OnDisable()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || !m_Subscribed)
        return;
    // The handlers are bound anew here, so each must name the same method and the same panel as in
    // OnEnable for the removal to find it. An event added there needs its counterpart here.
    const OrvanEngine::Ref<HudProgressPanel> self = OrvanEngine::RefTo(this);
    events->remove_FloorEntered(GameEvent001Handler::Bind<&HudProgressPanel::OnFloorEntered>(self));
    events->remove_FloorPhaseChanged(GameEvent008Handler::Bind<&HudProgressPanel::OnPhaseChanged>(self));
    events->remove_DamageDealt(GameEvent016Handler::Bind<&HudProgressPanel::OnDamage>(self));
    events->remove_CharacterDied(GameEvent013Handler::Bind<&HudProgressPanel::OnCharacterDied>(self));
    events->remove_FloorsAdvanced(GameEvent064Handler::Bind<&HudProgressPanel::OnFloorsAdvanced>(self));
    events->remove_AugmentAdded(GameEvent095Handler::Bind<&HudProgressPanel::OnAugmentAdded>(self));
    m_Subscribed = false;
}

// Describes the classes to the script runtime by name. Awake, Update and the other messages are
// called through these entries and not from this code, and a field is known to the runtime only if
// it is listed, so a new one needs its line here.
void RegisterProgressPanelClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    img.Class<HudFloorMarker>("Game", "HudFloorMarker")
        .Base<MonoBehaviour>()
        .Field("Background", &HudFloorMarker::Background)
        .Field("Icon", &HudFloorMarker::Icon)
        .Field("Number", &HudFloorMarker::Number);
    img.Class<HudProgressPanel>("Game", "HudProgressPanel")
        .Base<MonoBehaviour>()
        .Field("StripBehaviour", &HudProgressPanel::StripBehaviour)
        .Field("Marker0", &HudProgressPanel::Marker0)
        .Field("Marker1", &HudProgressPanel::Marker1)
        .Field("Marker2", &HudProgressPanel::Marker2)
        .Field("DifficultyView", &HudProgressPanel::DifficultyView)
        .Field("DifficultyGraphic", &HudProgressPanel::DifficultyGraphic)
        .Field("DifficultyName", &HudProgressPanel::DifficultyName)
        .Field("ProgressView", &HudProgressPanel::ProgressView)
        .Field("RemainingText", &HudProgressPanel::RemainingText)
        .Field("ProgressBar", &HudProgressPanel::ProgressBar)
        .Field("ReadyEffect", &HudProgressPanel::ReadyEffect)
        .Field("CharacterBar", &HudProgressPanel::CharacterBar)
        .Field("CharacterHealth", &HudProgressPanel::CharacterHealth)
        .Field("CharacterName", &HudProgressPanel::CharacterName)
        .Field("NoModeObject", &HudProgressPanel::NoModeObject)
        .Field("ModeObject", &HudProgressPanel::ModeObject)
        .Field("DifficultyPulse", &HudProgressPanel::DifficultyPulse)
        .Field("Difficulty0", &HudProgressPanel::Difficulty0)
        .Field("Difficulty1", &HudProgressPanel::Difficulty1)
        .Field("Difficulty2", &HudProgressPanel::Difficulty2)
        .Field("Difficulty3", &HudProgressPanel::Difficulty3)
        .Field("PulseScale", &HudProgressPanel::PulseScale)
        .Field("PulseDuration", &HudProgressPanel::PulseDuration)
        .Field("PulseGap", &HudProgressPanel::PulseGap)
        .Field("PulseSeconds", &HudProgressPanel::PulseSeconds)
        .Field("ToggleRow", &HudProgressPanel::ToggleRow)
        .Field("FloorToggle", &HudProgressPanel::FloorToggle)
        .Field("FlipButton", &HudProgressPanel::FlipButton)
        .Field("LabelA", &HudProgressPanel::LabelA)
        .Field("LabelB", &HudProgressPanel::LabelB)
        .Field("LabelC", &HudProgressPanel::LabelC)
        .Method("FlipFloorToggle", &HudProgressPanel::FlipFloorToggle)
        .Method("Awake", &HudProgressPanel::Awake)
        .Method("OnEnable", &HudProgressPanel::OnEnable)
        .Method("OnDisable", &HudProgressPanel::OnDisable)
        .Method("Update", &HudProgressPanel::Update)
        .Method("LateUpdate", &HudProgressPanel::LateUpdate);
    // Holds data only: FindDifficultyEntry matches Key, and UpdateDifficulty copies the rest into
    // the difficulty view.
    img.Class<HudDifficultyEntry>("Game", "HudDifficultyEntry")
        .Base<MonoBehaviour>()
        .Field("Key", &HudDifficultyEntry::Key)
        .Field("NameKey", &HudDifficultyEntry::NameKey)
        .Field("Icon", &HudDifficultyEntry::Icon)
        .Field("Colour", &HudDifficultyEntry::Colour)
        .Field("Pulse", &HudDifficultyEntry::Pulse);
}
} // namespace Game::Hud

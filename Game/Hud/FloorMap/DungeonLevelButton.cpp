/*
 * Binds a pooled floor map cell to a floor, gives it an open or locked look, and plays the unlock
 * of a floor just bought. Binding goes through BindFloor, which stores the floor's state before
 * the picture, map piece, marks and texts are set from it; BindLevel then adds what only the map
 * knows, such as sale state and place. The look kept from the prefab must be captured before the
 * first binding changes it. While an unlock runs, m_Animating keeps BindFloor from resetting the
 * piece, and EndUnlock brings the cell to its final look. The factory at the end makes and returns
 * cells for the pool.
 */
#include "Game/Hud/FloorMap/DungeonLevelButton.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Progress/LevelTables.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/Hud/FloorMap/FloorMapMenu.h"
#include "Game/Hud/MainScreen/LevelEntryContent.h"
#include "Game/Utilities/CountdownTimer.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
// Parts of the cell may be unset, so this helper and DungeonLevelShow skip a null part instead of
// asking every caller to test it.
void DungeonLevelSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

// The key's number among the numbered floors (1 the first), 0 for a key not among them.
int32_t DungeonLevelFloorNumber(const DungeonLevelRegistry* levels, const std::string& key)
{
    if (!levels)
        return 0;
    const std::vector<FloorDefinitionRef>& floors = levels->get_Floors();
    // The number is the position plus one: a key found at index 2 gives 3. Null entries still take
    // up a number, and the first of two equal keys wins.
    for (size_t i = 0; i < floors.size(); ++i)
        if (floors[i] && floors[i]->levelKey == key)
            return static_cast<int32_t>(i + 1);
    return 0;
}

void DungeonLevelShow(const OrvanEngine::Ref<OrvanEngine::Component>& part, bool shown)
{
    if (part)
        part->get_gameObject()->SetActive(shown);
}

// The floor's bonus line today, by the server clock; none without the schedule.
std::string DungeonLevelBonusToday(const std::string& key)
{
    const WeekdayBonusSchedule* schedule = ServiceRegistry::GetObjectAs<WeekdayBonusSchedule>(GameService::WeekdaySchedule);
    if (!schedule)
        return std::string();
    // One clock reading serves both the lookup and the day's name, so the two cannot fall on
    // different days around midnight.
    const int64_t now = App::ServiceRegistry::Clock().GetUnixTime();
    return DungeonLevelButton::BonusLine(schedule->GetActiveBonusAt(key, now).get(), now);
}
} // namespace

void DungeonLevelButton::Awake()
{
    m_RectTransform = get_transform().As<OrvanEngine::RectTransform>();
    // The material the set-up loads for greyed controls.
    m_GreyMaterial = Ui::ServiceRegistry::get_DisabledMaterial();
    KeepOwnLook();
    if (Button)
        Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &DungeonLevelButton::OnClicked));
}

// If m_Animating stayed set, the next BindFloor of this pooled cell would skip ShowPiece and keep
// the piece of the broken-off unlock as it was.
void DungeonLevelButton::OnDisable()
{
    if (m_Animating)
        EndUnlock();
}

// Takes the prefab's own sprite, mark position and face colour once. Awake and BindFloor both call
// it, so it works whichever comes first; a second capture after a locked binding would take the
// locked sprite for the cell's own.
void DungeonLevelButton::KeepOwnLook()
{
    if (m_OwnLookKept)
        return;
    m_OwnLookKept = true;
    if (Icon)
        m_OriginalSprite = Icon->get_sprite();
    if (AvailableMark)
        m_OpenMarkPlace = AvailableMark->get_transform()->get_localPosition();
    if (Art)
    {
        m_ArtColour = Art->get_color();
        m_ArtFade.Add(Art, m_ArtColour);
    }
}

// The menu is held weakly, so a tap after the window has gone does nothing, as does one on a cell
// never given a menu by BindLevel.
void DungeonLevelButton::OnClicked()
{
    if (const OrvanEngine::Ref<FloorMapMenu> menu = m_Menu.Lock())
        menu->OnFloorTapped(m_FloorNumber);
}

// Joins the multipliers that differ from 1 and puts the day in front. With 1.5, 1 and 2 the middle
// one is skipped, and the third still takes suffix key 2 because the key follows the position, not
// the count shown. If all three are 1, the day and the closing text remain.
std::string DungeonLevelButton::BonusLine(const WeekdayBonus* bonus, int64_t unixSeconds)
{
    if (!bonus)
        return std::string();
    static constexpr const char* kDays[7] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
    const float multipliers[3] = {bonus->MultiplierA, bonus->MultiplierB, bonus->MultiplierC};
    std::string part;
    for (int32_t i = 0; i < 3; ++i)
    {
        if (multipliers[i] == 1.0f)
            continue;
        // The separator goes in only once something has been written, so a skipped first
        // multiplier leaves no leading comma.
        if (!part.empty())
            part += kBonusSeparator;
        part += ToText(multipliers[i]) + LocalizedText::Get(FloorMapMenu::kBonusSuffixKeys[i]);
    }
    part += LocalizedText::Get(FloorMapMenu::kBonusEndKey);
    return std::string(kDays[WeekdayBonusSchedule::WeekdayOf(unixSeconds)]) + kBonusJoiner + part;
}

int32_t DungeonLevelButton::NameIndexOfHash(int32_t hash)
{
    // The remainder takes the sign of the hash in C++: -7 % 10 is -7, which becomes 3 and stays a
    // valid index into the ten names.
    const int32_t r = hash % 10;
    return r < 0 ? r + 10 : r;
}

int32_t DungeonLevelButton::NameIndex(const std::string& levelKey)
{
    // FNV-1a: the same for a key in every run.
    uint32_t h = 2166136261u;
    // The bytes are read as unsigned, so those above 127 hash alike whether or not plain char is
    // signed; the 32-bit product wraps by design.
    for (const unsigned char c : levelKey)
        h = (h ^ c) * 16777619u;
    return NameIndexOfHash(static_cast<int32_t>(h));
}

// For callers that have only the key: it searches the floor table for the number, and a key not in
// the table is bound with number 0.
void DungeonLevelButton::Bind(const std::string& levelKey, bool available)
{
    BindFloor(levelKey, DungeonLevelFloorNumber(ServiceRegistry::get_DungeonLevels(), levelKey), available);
}

void DungeonLevelButton::BindFloor(const std::string& levelKey, int32_t floorNumber, bool available)
{
    KeepOwnLook();
    m_LevelKey = levelKey;
    m_FloorNumber = floorNumber;
    const DungeonLevelRegistry* levels = ServiceRegistry::get_DungeonLevels();
    const FloorDefinitionRef floor = levels && levels->ContainsKey(levelKey) ? levels->Get(levelKey) : nullptr;
    // Set before SetProgress below, which does nothing on a cell that is not available.
    m_Available = available;
    if (Button)
        Button->set_interactable(available);
    if (TintGraphic)
        TintGraphic->set_material(available ? nullptr : m_GreyMaterial);
    if (Icon)
    {
        Ui::ISpriteCache* sprites = Ui::ServiceRegistry::get_SpriteCache();
        // Without the sheet loaded a locked cell shows no picture.
        Icon->set_sprite(available ? m_OriginalSprite : (sprites ? sprites->GetLoadedSprite(kSheet, kLockedSprite) : nullptr));
    }
    if (floor)
        DungeonLevelSetText(LabelText, ToUpperInvariant(LevelEntryContent::FloorTitle(floorNumber)));
    // The piece must be settled before ShowPiece and PlaceOpenMark, which both read m_Piece. An
    // unknown floor gives an empty name, which removes the piece of the cell's former floor.
    UsePiece(floor ? floor->MapPiece : std::string());
    if (!m_Animating)
        ShowPiece(available);
    PlaceOpenMark(available);
    // The table's display name comes first; a floor without one, or a key not in the table, takes
    // the stand-by name picked by its key.
    const std::string name = floor && !floor->DisplayName.empty() ? floor->DisplayName : kNames[NameIndex(levelKey)];
    DungeonLevelSetText(NameText, ToUpperInvariant(name));
    DungeonLevelShow(LockedMark, !available);
    DungeonLevelShow(AvailableMark, available);
    if (available)
        SetProgress(kProgress);
    if (StateIcon)
    {
        StateIcon->get_gameObject()->SetActive(available);
        if (available)
        {
            IGameModel* model = ServiceRegistry::get_Game();
            const Player* player = model ? model->get_Player() : nullptr;
            Ui::ISpriteCache* sprites = Ui::ServiceRegistry::get_SpriteCache();
            const bool reached = player && player->HasReachedFloorIndex(0);
            StateIcon->set_sprite(sprites ? sprites->GetLoadedSprite(kSheet, reached ? kReachedSprite : kNotReachedSprite) : nullptr);
        }
    }
    // The schedule is asked only for an available floor; an empty line hides the text object as
    // well.
    if (BonusText)
    {
        const std::string line = available ? DungeonLevelBonusToday(levelKey) : std::string();
        BonusText->get_gameObject()->SetActive(!line.empty());
        DungeonLevelSetText(BonusText, line);
    }
}

// BindFloor has to run first: it makes the button pressable for open floors only, and the lines
// after it widen that to floors for sale. Run the other way round, a floor for sale could not be
// pressed.
void DungeonLevelButton::BindLevel(FloorMapMenu* menu, const FloorMapLevel& level, const FloorMapCellPlace& place)
{
    m_Menu = OrvanEngine::WeakRef<FloorMapMenu>(OrvanEngine::RefTo(menu));
    // The map numbered its floors already: no walk of the table per cell.
    BindFloor(level.levelKey, level.floorNumber, level.state == FloorMapLevelState::Open);
    // A floor for sale is pressed to buy it; one that waits for the player's level cannot be.
    if (Button)
        Button->set_interactable(level.state == FloorMapLevelState::Open || level.state == FloorMapLevelState::ForSale);
    DungeonLevelSetText(StateText, FloorMapMenu::StateText(level));
    // The level asked: shown on a floor next in line, in the colours of met or not.
    const std::string required = FloorMapMenu::RequirementText(level);
    // Every state but NeedsLevel counts as met, which shows only where there is a requirement
    // text; without one the line and its icon are hidden.
    const bool met = level.state != FloorMapLevelState::NeedsLevel;
    if (RequiredText)
    {
        RequiredText->get_gameObject()->SetActive(!required.empty());
        DungeonLevelSetText(RequiredText, required);
        RequiredText->set_color(met ? kRequiredMetColour : kRequiredUnmetColour);
    }
    if (RequiredIcon)
    {
        RequiredIcon->get_gameObject()->SetActive(!required.empty());
        RequiredIcon->set_sprite(met ? RequirementMet : RequirementUnmet);
        RequiredIcon->set_color(met ? kRequirementMetTint : OrvanEngine::Color(1, 1, 1, 1));
    }
    // Bind leaves the face's colour alone; it is darkened here for every state but Open, floors
    // for sale included.
    if (Art)
        Art->set_color(OwnArtColour(level.state == FloorMapLevelState::Open ? 1.0f : FloorMapMenu::kLockedTint));
    const bool open = level.state == FloorMapLevelState::Open;
    DungeonLevelShow(FirstMarker, place.first);
    DungeonLevelShow(DefaultLevelMarker, level.levelKey == FloorMapRules::kDefaultLevelKey);
    DungeonLevelShow(NotNewestMarker, !open && !place.newest);
    // Only a locked floor is ever too far; the face, the picture and the piece keep their locked look.
    DungeonLevelShow(LockedOverlay, open || !place.tooFar);
}

void DungeonLevelButton::UsePiece(const std::string& name)
{
    // An unchanged name counts as done only if its piece exists or none is wanted; a piece that
    // could not be made is tried again, unless m_MissingPieces already holds it.
    if (name == m_PieceName && (m_Piece || name.empty()))
        return;
    if (m_Piece)
        OrvanEngine::Object::Destroy(m_Piece->get_gameObject());
    m_Piece = nullptr;
    m_PieceName = name;
    if (name.empty() || !PieceRoot)
        return;
    // A piece that failed for a floor fails again: every refresh would load and log it anew.
    const std::string missing = m_LevelKey + '\n' + name;
    if (m_MissingPieces.count(missing))
        return;
    Core::IAssetLoader* loader = Core::ServiceRegistry::get_AssetLoader();
    // The builder refuses other names; a hand-made bundle still loads nothing outside the pieces' folder.
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = loader && DungeonLevelMapPiece::IsPieceName(name)
                                                             ? loader->Instantiate(std::string(DungeonLevelMapPiece::kPrefabFolder) + name)
                                                             : nullptr;
    m_Piece = go ? go->GetComponent<DungeonLevelMapPiece>() : nullptr;
    if (!m_Piece)
    {
        // The prefab was made but carries no piece component, so the stray object is removed.
        if (go)
            OrvanEngine::Object::Destroy(go);
        // Without a loader yet (start-up) the piece may still come.
        if (loader)
            m_MissingPieces.insert(missing);
        Log(std::string(FloorMapMenu::kLogPrefix) + "floor " + m_LevelKey + " has no map piece '" + name + "'");
        return;
    }
    // The false keeps the prefab's local placement under PieceRoot instead of its world position.
    // The piece is then woken and reset, in that order, before anything shows or tints it.
    go->get_transform()->SetParent(PieceRoot, false);
    m_Piece->Awake();
    m_Piece->ResetElements();
}

void DungeonLevelButton::ShowPiece(bool open)
{
    if (!m_Piece)
        return;
    m_Piece->SetLockedTint(!open, 0.0f);
    // A locked floor's path stands at rest; an open floor's is gone (its slides and fades stopped first).
    m_Piece->ResetElements();
    if (m_Piece->PathRoot)
        m_Piece->PathRoot->get_gameObject()->SetActive(!open);
}

void DungeonLevelButton::PlaceOpenMark(bool open)
{
    if (!AvailableMark)
        return;
    // The mark moves in world space onto the anchor but goes back in local space to its prefab
    // place, so a reused cell does not keep the spot of its former piece.
    const OrvanEngine::Ref<OrvanEngine::Transform> mark = AvailableMark->get_transform();
    if (open && m_Piece && m_Piece->MarkerAnchor)
        mark->set_position(m_Piece->MarkerAnchor->get_position());
    else
        mark->set_localPosition(m_OpenMarkPlace);
}

OrvanEngine::Color DungeonLevelButton::OwnArtColour(float tint) const
{
    // Scales the kept colour, not the current one, so repeated calls never darken the face
    // further: red 0.8 at tint 0.5 is 0.4 each time. Alpha is left as it was.
    return OrvanEngine::Color(m_ArtColour.r * tint, m_ArtColour.g * tint, m_ArtColour.b * tint, m_ArtColour.a);
}

void DungeonLevelButton::SetProgress(float share)
{
    if (!m_Available || !ProgressFill)
        return;
    // Only exactly kNoProgress hides the bar. Other values show it, clamped: 1.7 fills it, -0.5
    // and NaN leave it empty.
    const bool shown = share != kNoProgress;
    ProgressFill->get_gameObject()->SetActive(shown);
    if (shown)
        ProgressFill->set_fillAmount(std::isfinite(share) ? std::clamp(share, 0.0f, 1.0f) : 0.0f);
}

OrvanEngine::Color DungeonLevelButton::TintStep(const OrvanEngine::Color& now, const OrvanEngine::Color& target, float share)
{
    // A share that is not finite counts as 1, so the colour lands on its target instead of turning
    // into NaN.
    return OrvanEngine::Color::Lerp(now, target, std::isfinite(share) ? std::clamp(share, 0.0f, 1.0f) : 1.0f);
}

// Starts from the open look that binding gave, puts the locked look back over it and fades that
// away. A call during a running unlock stops the old routine and starts afresh.
bool DungeonLevelButton::PlayUnlock(float duration)
{
    if (!m_Available || !get_gameObject()->get_activeInHierarchy())
        return false;
    if (m_Unlock)
        StopCoroutine(m_Unlock);
    m_ArtFade.Cancel();
    m_Animating = true;
    // Greyed at once, the lock over it, as the floor looked a moment ago.
    if (Art)
        Art->set_color(OwnArtColour(FloorMapMenu::kLockedTint));
    // Negative, infinite and NaN durations all become 0, an unlock that ends at once.
    const float d = std::isfinite(duration) ? std::max(duration, 0.0f) : 0.0f;
    if (m_Piece)
    {
        // An open floor's path was hidden by ShowPiece, so it is shown again and reset before it
        // can slide out. The tint snaps to locked, then clears over twice d: one second for a d of
        // 0.5.
        if (m_Piece->PathRoot)
            m_Piece->PathRoot->get_gameObject()->SetActive(true);
        m_Piece->ResetElements();
        m_Piece->AnimateElementsOut(d);
        m_Piece->SetLockedTint(true, 0.0f);
        m_Piece->SetLockedTint(false, 2.0f * d);
    }
    if (LockedMark)
    {
        LockedMark->get_gameObject()->SetActive(true);
        if (const auto mark = LockedMark.As<OrvanEngine::UI::Graphic>())
        {
            OrvanEngine::Color c = mark->get_color();
            c.a = 1.0f;
            mark->set_color(c);
        }
    }
    // A routine that finishes inside this call runs EndUnlock before the assignment, so m_Unlock
    // would hold a finished coroutine; the check below clears it. This is also why m_Animating is
    // set before the start.
    m_Unlock = StartCoroutine(UnlockRoutine(d));
    // An unlock of no time has ended already.
    if (!m_Animating)
        m_Unlock = nullptr;
    return true;
}

OrvanEngine::Enumerator DungeonLevelButton::UnlockRoutine(float duration)
{
    // Real time (the map may be open over a paused game). The face's fade is stepped here, so each frame the
    // lock follows the step the face has just taken: it fades over the first half of the face's fade.
    const OrvanEngine::Enumerator fade = m_ArtFade.FadeRoutine(2.0f * duration, false);
    const OrvanEngine::Ref<OrvanEngine::UI::Graphic> mark = LockedMark.As<OrvanEngine::UI::Graphic>();
    while (fade->MoveNext())
    {
        if (mark)
        {
            OrvanEngine::Color c = mark->get_color();
            // At share 0.25 the lock's alpha is 0.5, and from share 0.5 on it stays at 0 while the
            // face goes on fading. A duration of 0 hides the lock straight away.
            c.a = duration > 0.0f ? std::max(0.0f, 1.0f - 2.0f * m_ArtFade.get_Share()) : 0.0f;
            mark->set_color(c);
        }
        co_yield nullptr;
    }
    EndUnlock();
}

// Reached from the routine's end and from OnDisable. It sets the final look outright, so the
// result is the same however far the fade had come.
void DungeonLevelButton::EndUnlock()
{
    Log(std::string(FloorMapMenu::kLogPrefix) + "the unlock of floor " + std::to_string(m_FloorNumber) + " ends");
    m_Animating = false;
    m_Unlock = nullptr;
    m_ArtFade.Cancel();
    if (Art)
        Art->set_color(OwnArtColour(m_Available ? 1.0f : FloorMapMenu::kLockedTint));
    // The fade leaves the lock transparent; full alpha is restored so that it can be seen when
    // this cell is next bound to a locked floor.
    if (const auto mark = LockedMark.As<OrvanEngine::UI::Graphic>())
    {
        OrvanEngine::Color c = mark->get_color();
        c.a = 1.0f;
        mark->set_color(c);
    }
    DungeonLevelShow(LockedMark, !m_Available);
    ShowPiece(m_Available);
}

DungeonLevelButtonFactory::DungeonLevelButtonFactory(std::string prefabPath, int32_t layer)
    : m_Factory(std::move(prefabPath), Core::ServiceRegistry::get_PersistentRoot(), layer)
{
}

// Hands out a cell or throws: an object without the component is destroyed first, so it does not
// stay behind. The cell is switched off before it goes to the pool.
OrvanEngine::Ref<DungeonLevelButton> DungeonLevelButtonFactory::Create()
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = m_Factory.Create();
    OrvanEngine::Ref<DungeonLevelButton> cell = go ? go->GetComponent<DungeonLevelButton>() : nullptr;
    if (!cell)
    {
        if (go)
            m_Factory.Destroy(go);
        ThrowInvalidOperation("The floor map's cell prefab " + m_Factory.Path + " has no DungeonLevelButton.");
    }
    go->SetActive(false);
    return cell;
}

// Needs a real cell, as it reads the reference without a test, while Destroy below accepts null
// and does nothing.
void DungeonLevelButtonFactory::Recycle(const OrvanEngine::Ref<DungeonLevelButton>& cell) { m_Factory.Recycle(Deref(cell.Get()).get_gameObject()); }

void DungeonLevelButtonFactory::Destroy(const OrvanEngine::Ref<DungeonLevelButton>& cell)
{
    if (cell)
        m_Factory.Destroy(cell->get_gameObject());
}
} // namespace Game

#pragma once
// One floor's cell on the floor map, taken from a pool: its label ("FLOOR n"),
// its name, its state line, and a locked look while it cannot be played (the
// locked sprite on its picture, the greyed material, the lock mark; an open
// floor shows its own picture, the open mark and a half-filled bar). A floor next
// in line shows the player's level it asks, in its met or unmet colour and icon.
// The floor's map piece (its prefab named by the floor table) stands under the
// cell, greyed while the floor is not open; an open floor's mark stands on its
// piece, where the piece's marker anchor is. A tap hands the floor to the map,
// which opens its entry or sells it. A floor just bought plays its unlock: the
// face and the piece greyed at once and back to their own colours over twice the
// unlock time, the lock mark fading out over it, the piece's path sliding away.
// Three markers tell the cell's place: the map's first cell, the map's default
// floor, and (in the locked overlay) a locked floor that is not the newest. A
// floor too far ahead keeps its locked face and piece but hides its overlay (the
// lock, the state line, the level asked). An open floor shows the day's bonus
// line of the weekday schedule, by the server clock.
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "Game/Generic/ObjectPool.h"
#include "Game/CoreServices/GameObjectFactory.h"
#include "Game/Hud/FloorMap/DungeonLevelMapPiece.h"
#include "Game/Hud/FloorMap/FloorMapRules.h"
#include "Game/Screens/Widgets/ColourFade.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class FloorMapMenu;
class WeekdayBonus;

class DungeonLevelButton : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "Menus/DungeonLevelButton";
    static constexpr const char* kSheet = "MainSheet";
    static constexpr const char* kLockedSprite = "level_locked";
    // An open cell's state icon: the first once the player has reached a floor (floor index 0 or more).
    static constexpr const char* kReachedSprite = "medal";
    static constexpr const char* kNotReachedSprite = "key";
    // A floor without a name of its own gets one of these, by its key.
    static constexpr const char* kNames[10] = {"Crypt", "Vault", "Ossuary", "Catacomb", "Barrow", "Sepulchre", "Undercroft", "Tomb", "Cellar", "Pit"};
    static constexpr float kProgress = 0.5f;
    // The unlock's time: the lock fades over it, the face takes its colour back over twice it.
    static constexpr float kUnlockSeconds = 0.5f;
    // The day's bonus line: "SATURDAY: 1.5x COINS, 2x LOOT!", its suffixes from the language table (the map's keys).
    static constexpr const char* kBonusJoiner = ": ";
    static constexpr const char* kBonusSeparator = ", ";

    OrvanEngine::Ref<OrvanEngine::UI::Button> Button;
    // The face: tinted to 137/255 of its colour while the floor is not open.
    OrvanEngine::Ref<OrvanEngine::UI::Image> Art;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Graphic> TintGraphic;
    OrvanEngine::Ref<OrvanEngine::Component> LockedMark;
    OrvanEngine::Ref<OrvanEngine::Component> AvailableMark;
    OrvanEngine::Ref<OrvanEngine::UI::Image> ProgressFill;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LabelText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> StateText;
    // Shown on an open cell only, in the sheet's sprite of the player's reach (none without the sheet).
    OrvanEngine::Ref<OrvanEngine::UI::Image> StateIcon;
    // An open floor's bonus of the day; empty on a day without one.
    OrvanEngine::Ref<OrvanEngine::UI::Text> BonusText;
    // The required-level line of a floor next in line, and its icon.
    OrvanEngine::Ref<OrvanEngine::UI::Text> RequiredText;
    OrvanEngine::Ref<OrvanEngine::UI::Image> RequiredIcon;
    OrvanEngine::Ref<OrvanEngine::Sprite> RequirementMet;
    OrvanEngine::Ref<OrvanEngine::Sprite> RequirementUnmet;
    // Where the floor's map piece is made.
    OrvanEngine::Ref<OrvanEngine::RectTransform> PieceRoot;
    // Over the face: the lock, the state line, the level asked and the not-newest marker; hidden whole on a floor too far ahead.
    OrvanEngine::Ref<OrvanEngine::Component> LockedOverlay;
    OrvanEngine::Ref<OrvanEngine::Component> NotNewestMarker;
    OrvanEngine::Ref<OrvanEngine::Component> FirstMarker;
    OrvanEngine::Ref<OrvanEngine::Component> DefaultLevelMarker;

    static constexpr OrvanEngine::Color kRequirementMetTint{157 / 255.0f, 1.0f, 0.0f, 1.0f};
    static constexpr OrvanEngine::Color kRequiredMetColour{236 / 255.0f, 236 / 255.0f, 228 / 255.0f, 1.0f};
    static constexpr OrvanEngine::Color kRequiredUnmetColour{188 / 255.0f, 188 / 255.0f, 188 / 255.0f, 1.0f};

    void Awake();
    // A cell put back in the pool mid-unlock ends it in its open look.
    void OnDisable();
    void OnClicked();
    // The cell for a floor key: available ones can be pressed and look open, the rest locked.
    void Bind(const std::string& levelKey, bool available);
    // A floor of the map: open ones available; a floor for sale keeps the locked look but can be pressed.
    // The place sets the markers and, for a floor too far ahead, hides the locked overlay.
    void BindLevel(FloorMapMenu* menu, const FloorMapLevel& level, const FloorMapCellPlace& place = {});
    // The line of a bonus on the given day (server seconds); empty without a bonus.
    static std::string BonusLine(const WeekdayBonus* bonus, int64_t unixSeconds);
    // 0 .. 9 from the key's hash, the same for a key every time (a negative hash too).
    static int32_t NameIndex(const std::string& levelKey);
    static int32_t NameIndexOfHash(int32_t hash);
    // An open floor's bar at a share (0..1), shown; kNoProgress hides it. The map's reveal of a floor shows it
    // empty, or hides it where the style says so.
    static constexpr float kNoProgress = -1.0f;
    void SetProgress(float share);
    // The unlock of a cell bound open; false (nothing started) for a cell not open or inactive.
    bool PlayUnlock(float duration);
    // While the unlock runs (the piece's path and tint too) the map leaves the cell as it is.
    bool get_IsAnimating() const { return m_Animating || (m_Piece && m_Piece->IsAnimating()); }
    // The floor's map piece; none for a floor without one (or one whose prefab is missing).
    const OrvanEngine::Ref<DungeonLevelMapPiece>& get_Piece() const { return m_Piece; }
    // One frame of the face's colour: from where it is towards the target by the timer's share.
    static OrvanEngine::Color TintStep(const OrvanEngine::Color& now, const OrvanEngine::Color& target, float share);

    const OrvanEngine::Ref<OrvanEngine::RectTransform>& get_RectTransform() const { return m_RectTransform; }
    const std::string& get_LevelKey() const { return m_LevelKey; }
    bool get_Available() const { return m_Available; }
    int32_t get_FloorNumber() const { return m_FloorNumber; }

private:
    void BindFloor(const std::string& levelKey, int32_t floorNumber, bool available);
    void KeepOwnLook();
    // The piece of the floor's table entry, made once per name (a cell bound to another floor makes its own).
    void UsePiece(const std::string& name);
    void ShowPiece(bool open);
    // An open floor's mark on its piece, at the piece's marker anchor; else where the cell's prefab puts it.
    void PlaceOpenMark(bool open);
    OrvanEngine::Enumerator UnlockRoutine(float duration);
    void EndUnlock();
    OrvanEngine::Color OwnArtColour(float tint) const;

    OrvanEngine::Ref<OrvanEngine::RectTransform> m_RectTransform;
    OrvanEngine::Ref<OrvanEngine::Material> m_GreyMaterial;
    OrvanEngine::Ref<OrvanEngine::Sprite> m_OriginalSprite;
    bool m_OwnLookKept = false;
    OrvanEngine::Color m_ArtColour{1, 1, 1, 1};
    // Where the cell's prefab puts the open mark, for a floor without a piece to carry it.
    OrvanEngine::Vector3 m_OpenMarkPlace{};
    std::string m_LevelKey;
    bool m_Available = false;
    int32_t m_FloorNumber = 0;
    bool m_Animating = false;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Unlock;
    OrvanEngine::Ref<DungeonLevelMapPiece> m_Piece;
    std::string m_PieceName;
    // The floors' pieces that failed to load here (key and name), tried and logged once.
    std::set<std::string> m_MissingPieces;
    // The face, faded back to its own colour by the unlock.
    GraphicColourFader m_ArtFade;
    // Weakly: the window owns its cells.
    OrvanEngine::WeakRef<FloorMapMenu> m_Menu;
};

// The pool's factory of the map's cells: each made from the cell's prefab under the persistent root, inactive.
class DungeonLevelButtonFactory final : public IPoolFactory<OrvanEngine::Ref<DungeonLevelButton>>
{
public:
    DungeonLevelButtonFactory(std::string prefabPath, int32_t layer);
    OrvanEngine::Ref<DungeonLevelButton> Create() override;
    void ReleaseResources() override { m_Factory.ReleasePrefab(); }
    void Recycle(const OrvanEngine::Ref<DungeonLevelButton>& cell) override;
    void Destroy(const OrvanEngine::Ref<DungeonLevelButton>& cell) override;

private:
    Core::GameObjectFactory m_Factory;
};

using DungeonLevelButtonPool = ObjectPool<OrvanEngine::Ref<DungeonLevelButton>>;
} // namespace Game

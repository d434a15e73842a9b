#pragma once
// The roster (content 64): the characters of the player's upgrade cards the
// balance lists and the player may see, one pooled cell each in the balance's
// order. A tap shows a character in detail; a tap on a recruited one also makes
// it the selected card (event 105) and marks it seen. The screen changes nothing
// itself: it calls the roster operations and redraws on events 104 to 106.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Menus/MenuBase.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/RawImage.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class CharacterPrototype;
class CharacterSlotCell;
class Player;
class UpgradeCard;

// One perk line of the shown character.
class CharacterPerkRow : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Description;
    OrvanEngine::Ref<OrvanEngine::GameObject> Connector;
};

class CharacterSelectCell : public OrvanEngine::MonoBehaviour
{
public:
    struct Data
    {
        const CharacterPrototype* Prototype = nullptr;
        // For the slot's look: the prototype, and the card once recruited (neither: an empty slot).
        std::shared_ptr<CharacterPrototype> PrototypeRef;
        std::shared_ptr<UpgradeCard> Recruited;
        std::string Key;
        int32_t Level = 0;
        bool LockedLook = false;
        bool Interactable = true;
        bool NewMarker = false;
        bool Selected = false;
        bool Highlighted = false;
        // -1: no progress bar (the level badge instead).
        float Progress = -1;
        std::string ProgressText;
    };
    using Callback = std::function<void(CharacterSelectCell&)>;

    OrvanEngine::Ref<OrvanEngine::UI::Button> Button;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Frame;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> NewMarker;
    OrvanEngine::Ref<OrvanEngine::Behaviour> SelectedMarker;
    OrvanEngine::Ref<OrvanEngine::GameObject> ProgressGroup;
    OrvanEngine::Ref<OrvanEngine::RectTransform> ProgressFill;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ProgressLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> LevelBadge;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LevelLabel;
    // The slot's three looks (owned, prototype, empty) on the same cell.
    OrvanEngine::Ref<CharacterSlotCell> Slot;

    // The frame colours: highlighted, normal, and the locked look.
    static constexpr float kHighlighted[4] = {1.0f, 0.86f, 0.45f, 1.0f};
    static constexpr float kNormal[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr float kLocked[4] = {140 / 255.0f, 160 / 255.0f, 185 / 255.0f, 150 / 255.0f};

    void Awake();
    void Setup(const Data& data, Callback callback);
    void Show(bool highlighted, bool selected, bool newMarker, const std::string& progressText, float progress);
    void OnClicked();
    // Back to the pool's layout: anchored at the corner, scale 1, no new marker.
    void ResetLayout();
    const Data& get_Data() const { return m_Data; }

private:
    Data m_Data;
    Callback m_Callback;
};

class CharacterSelectMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 64;
    static constexpr const char* kCellPrefab = "Menus/Heroes/CharacterSelectCell";
    static constexpr const char* kTitleKey = "roster.title";
    static constexpr const char* kClearKey = "roster.clear";
    static constexpr const char* kHintKey = "roster.hint";
    static constexpr const char* kMaxLevelKey = "roster.max";
    static constexpr const char* kRecruitKey = "roster.recruit";
    static constexpr const char* kLevelKey = "roster.level";
    static constexpr const char* kSeparator = " / ";
    static constexpr int32_t kPerkRows = 5;
    // The strip shows at least this many slots: those no listed character fills are empty.
    static constexpr size_t kMinSlots = 3;
    // A cell's width in the list, in the canvas's reference units.
    static constexpr float kCellWidth = 300.0f;
    static constexpr float kLockedColour[4] = {140 / 255.0f, 160 / 255.0f, 185 / 255.0f, 150 / 255.0f};

    OrvanEngine::Ref<OrvanEngine::UI::Text> HeaderLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> ClearButton;
    // Opens the friends (window 27 on content 67).
    OrvanEngine::Ref<OrvanEngine::UI::Button> InfoButton;
    OrvanEngine::Ref<OrvanEngine::UI::Image> ClearGraphic;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ClearLabel;
    OrvanEngine::Ref<OrvanEngine::RectTransform> CellParent;
    OrvanEngine::Ref<OrvanEngine::UI::Text> HintLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> DetailsPanel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SubtitleLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LevelLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> StatLabel;
    OrvanEngine::Ref<OrvanEngine::RectTransform> ProgressFill;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ProgressLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> NotFullMarker;
    OrvanEngine::Ref<OrvanEngine::GameObject> FullMarker;
    OrvanEngine::Ref<OrvanEngine::UI::Button> CloseDetailsButton;
    OrvanEngine::Ref<OrvanEngine::GameObject> PerkTemplate;
    OrvanEngine::Ref<OrvanEngine::RectTransform> PerkParent;
    // The shown character's model, drawn by the menu's preview camera.
    OrvanEngine::Ref<OrvanEngine::UI::RawImage> PreviewImage;
    // The details' stars (its children's images): one lit per level of a recruited card.
    OrvanEngine::Ref<OrvanEngine::RectTransform> StarRow;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnEnable();
    void OnDisable();
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    void OnClosed() override;

    void OnClearSelectionClicked();
    void OnInfoClicked();
    void OnCloseDetailsClicked();
    void OnCellClicked(CharacterSelectCell& cell);

    // The keys the roster lists, in the balance's order: listed entries the
    // player holds a card of or whose opening level the player has reached.
    static std::vector<std::string> ListedKeys(const Player& player);
    // What a cell shows for a key: the new marker of an unseen recruit, or the
    // shards towards recruiting.
    struct CellState
    {
        bool NewMarker = false;
        float Progress = -1;
        std::string ProgressText;
    };
    static CellState StateFor(const Player& player, const std::string& key);
    // The details' progress: the max-level text at the top, else shards / needed.
    static CellState DetailsProgressFor(const Player& player, const std::string& key);
    // Shards needed for level n of a key (the balance's table).
    static int32_t ShardsNeeded(const std::string& key, int32_t level);
    // What a tap on a cell does: show the character in detail (another than the
    // one shown), make a recruited one the selection, mark it seen.
    struct TapPlan
    {
        bool Show = false;
        bool Select = false;
        bool MarkSeen = false;
    };
    static TapPlan PlanTap(const Player& player, const std::string& shownKey, const std::string& tappedKey);
    // A recruited card (level 1 or more) of the key, else none.
    static UpgradeCard* RecruitedCard(const Player& player, const std::string& key);

    const std::vector<OrvanEngine::Ref<CharacterSelectCell>>& get_Cells() const { return m_Cells; }
    const std::vector<OrvanEngine::Ref<CharacterPerkRow>>& get_PerkRows() const { return m_PerkRows; }
    const std::string& get_ShownKey() const { return m_ShownKey; }

private:
    void RebuildList();
    void AddCell(const std::string& key);
    // A slot no character fills: the default picture, greyed, not clickable.
    void AddEmptySlot();
    OrvanEngine::Ref<CharacterSelectCell> TakeCell();
    void ReleaseCells();
    void RefreshDetails();
    void RefreshClearButton();
    void RefreshPerkRows(const CharacterPrototype& prototype, bool owned, int32_t level);
    // The prototype's own model in the manager's prototype subject, the camera on it; off again.
    void ShowPreview(const CharacterPrototype& prototype);
    void HidePreview();
    void Subscribe(bool on);
    void OnShardsAdded(Player*, const std::string&, bool) { RebuildList(); }
    void OnSelectionChanged(Player*, UpgradeCard*) { Refresh(); }
    void OnLevelledUp(Player*, const std::string&, bool) { Refresh(); }

    std::vector<OrvanEngine::Ref<CharacterSelectCell>> m_Cells;
    std::vector<OrvanEngine::Ref<CharacterPerkRow>> m_PerkRows;
    // The character shown in detail (empty: none); it survives closing.
    std::string m_ShownKey;
    bool m_Subscribed = false;
    bool m_PreviewShown = false;
};
} // namespace Game

#pragma once
// The hero screen (content 23): the profile name, the player's level, three
// headline values of the active hero and a stat table of four sections (38
// rows, made once from the row prefab and only refilled later). It redraws on
// the game's events while it is shown; its buttons push the other profile
// contents into the window that hosts it.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Heroes/ItemViews.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/PreviewSubject.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/RawImage.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Character;
class Goal;
class FloorState;
class ItemStack;
class Player;

// One row of a stat table: a name with one value, or a name with the hero's own
// value and the total; the stripe is the row's background.
class StatRow : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::GameObject> SingleGroup;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SingleName;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SingleValue;
    OrvanEngine::Ref<OrvanEngine::GameObject> PairGroup;
    OrvanEngine::Ref<OrvanEngine::UI::Text> PairName;
    OrvanEngine::Ref<OrvanEngine::UI::Text> OwnValue;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TotalValue;
    OrvanEngine::Ref<OrvanEngine::Behaviour> Stripe;

    void SetTriple(const std::string& name, const std::string& own, const std::string& total, bool striped);
    void SetPair(const std::string& name, const std::string& value, bool striped);
    void SetHidden(bool striped);
};

class HeroDetailsMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 23;
    static constexpr const char* kTitleKey = "hero.screen.title";
    static constexpr const char* kLevelKey = "hero.screen.level";
    static constexpr const char* kRowPrefab = "Menus/Heroes/StatRow";
    static constexpr const char* kPlaceholder = "-";
    // The contents the buttons push.
    static constexpr int32_t kSkillsContent = 25, kUpgradesContent = 44, kSettingsContent = 47, kStatisticsContent = 46, kSpawnSlotsContent = 65;
    static constexpr const char* kCountPrefix = "/";
    static constexpr const char* kEmptyCount = "-";
    // The rename button opens the name entry (content 51) in window 27 over the screen.
    static constexpr int32_t kNameWindow = 27, kNameContent = 51;

    struct InputParameters : public OrvanEngine::ScriptObject
    {
        int32_t ContentId = 0;
        int32_t SubScreenCode = 0;
    };

    OrvanEngine::Ref<OrvanEngine::UI::Text> NameLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LevelLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> HeadlineA;
    OrvanEngine::Ref<OrvanEngine::UI::Text> HeadlineB;
    OrvanEngine::Ref<OrvanEngine::UI::Text> HeadlineC;
    // The container the section headers sit in; the rows go between them.
    OrvanEngine::Ref<OrvanEngine::RectTransform> RowContainer;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SectionA;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SectionB;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SectionC;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SectionD;
    OrvanEngine::Ref<OrvanEngine::UI::Button> SkillsButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> UpgradesButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> SettingsButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> RenameButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> StatisticsButton;
    // The goals: the button that pushes their panel, how many are ready and of how many.
    OrvanEngine::Ref<OrvanEngine::UI::Button> SpawnSlotsButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ReadySlotsLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SlotTotalLabel;
    // Beside the picture: the item lists of one type each (weapons, armour, charms), in window 32 over the screen.
    OrvanEngine::Ref<OrvanEngine::UI::Button> ListButtonA;
    OrvanEngine::Ref<OrvanEngine::UI::Button> ListButtonB;
    OrvanEngine::Ref<OrvanEngine::UI::Button> ListButtonC;
    // The active hero turning in the preview: the picture and the drags over it.
    OrvanEngine::Ref<OrvanEngine::UI::RawImage> PreviewImage;
    OrvanEngine::Ref<PreviewDragForwarder> PreviewArea;
    // Beside the picture: one item card per equipment slot, top to bottom.
    OrvanEngine::Ref<OrvanEngine::RectTransform> GearList;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnEnable();
    void OnDisable();
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    void OnClosed() override;
    void RefreshRows();

    void OnSkillsClicked() { PushContent(kSkillsContent); }
    void OnUpgradesClicked() { PushContent(kUpgradesContent); }
    void OnSettingsClicked() { PushContent(kSettingsContent); }
    void OnStatisticsClicked() { PushContent(kStatisticsContent); }
    void ShowSpawnSlots() { PushContent(kSpawnSlotsContent); }
    // The goals' counter: the reached ones and the count, or the placeholders without any.
    void RefreshSpawnSlots(Player* player);
    void OnRenameClicked();
    // Both lists of an item type (1 to 3) as the tabs of window 32, the plain list first.
    void OnItemListClicked(int32_t itemType);
    void OnListA() { OnItemListClicked(1); }
    void OnListB() { OnItemListClicked(2); }
    void OnListC() { OnItemListClicked(3); }
    // A tap on the picture reveals the hero shown in it (window 14) over the screen.
    void OnPreviewClicked();
    // A gear card's tap: an owned stack's item screen, or the tooltip of an item still to find.
    void OnGearTapped(size_t index);
    void OnGearA() { OnGearTapped(0); }
    void OnGearB() { OnGearTapped(1); }
    void OnGearC() { OnGearTapped(2); }

    // What a slot's card shows: the stack worn there; else the hero's best stack of the
    // slot's type in the bag (highest level, the first of equals); else the catalogue's
    // first item of the type, as one to find; else nothing.
    struct GearChoice
    {
        ItemStackRef Stack;
        ItemRef Item;
    };
    static constexpr int32_t kGearSlots = 3;
    static GearChoice ChooseGear(Character& hero, int32_t slot);
    // A card's flash: over 0.4 s, in and out.
    static constexpr float kGearFlashSeconds = 0.4f;
    const std::vector<OrvanEngine::Ref<ItemCard>>& get_GearCards() const { return m_GearCards; }

    // The section sizes, in table order.
    static const std::vector<size_t>& SectionSizes();
    static size_t RowCount();
    const std::vector<OrvanEngine::Ref<StatRow>>& get_Rows() const { return m_Rows; }
    int32_t get_RefreshCount() const { return m_RefreshCount; }
    // The values of a row as shown (name, then one or two values).
    static std::vector<std::string> RowTexts(const StatRow& row);

private:
    void PushContent(int32_t content);
    void PlaceRows();
    // The manager shows the hero in its character slot; the preview camera films it
    // into the picture and the picture's drags turn it. Hidden again at the close.
    void ShowPreview(Character& hero);
    void HidePreview();
    void ShowPreviewTexture();
    void OnItemEquipped(Character*, ItemStack*, ItemStack*) { Refresh(); }
    void OnSlotRefilled(Player* player, Goal*) { RefreshSpawnSlots(player); }
    void OnSlotStarted(Player* player, Goal*, bool) { RefreshSpawnSlots(player); }
    void OnItemUpgraded(Character*, ItemStack*, int32_t, bool) { Refresh(); }
    void OnItemSold(Character*, ItemStack*, double, OrvanEngine::ScriptObject*) { Refresh(); }
    // A stack looked at in its item screen: the cards drop its unseen marks.
    void OnItemMarked(ItemStack*) { Refresh(); }
    void OnCharacterChanged(Character*) { Refresh(); }
    void OnPlayerChanged(Player*) { Refresh(); }

    void TakeGearCards();
    void RefreshGearCards(Character& hero);
    void ReleaseGearCards();

    std::vector<OrvanEngine::Ref<StatRow>> m_Rows;
    std::vector<OrvanEngine::Ref<ItemCard>> m_GearCards;
    // What each card showed at the last redraw (none before the first): a change flashes the card.
    std::vector<std::string> m_GearShown;
    bool m_Subscribed = false;
    int32_t m_RefreshCount = 0;
    int32_t m_PendingContent = 0;
    // The subject the picture's drags go to while the preview is shown.
    OrvanEngine::Ref<PreviewSubject> m_DragTarget;
    bool m_ClickBound = false;
};
} // namespace Game

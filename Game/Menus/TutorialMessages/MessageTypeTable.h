/*
 * Supplies macro lists that produce nothing until a reader passes its own macro X, which is then
 * applied to each row, so one list can define an enumeration, fill a name table or drive
 * registration. Type rows pair a class with a stored name, member rows pair a name with its
 * number, and the last table pairs an enumeration's full name with its member list. The class is
 * only a token, so an X that ignores it needs no class declaration. Stored payloads find their
 * class by the text name, so changing that text cuts off payloads that carry it.
 */
#pragma once
// The stored tutorial messages' names, as a table both the game and the data
// builder read: the factory's type names and the enumerations that payloads
// carry by member name. Header-only (member lists and texts), so the builder
// checks authored routines against exactly what the game can decode; the game
// checks at its start that its factory serves each of these names.
#include "Game/Config/ConfigEnums.h"
#include "Game/Gameplay/Floors/FloorPhase.h"

// (class, full type name): one class may stand under two names.
#define GAME_TUTORIAL_MESSAGE_TYPES(X)                          \
    X(FloorRequirement, "Game.FloorRequirement")                \
    X(PlayerMarkerRequirement, "Game.PlayerMarkerRequirement")  \
    X(WaitForFloorPhaseTask, "Game.WaitForFloorPhaseTask")      \
    X(SetGameInputTask, "Game.SetGameInputTask")                \
    X(WaitSecondsTask, "Game.WaitSecondsTask")                  \
    X(ReportOnceTask, "Game.ReportOnceTask")                    \
    X(WaitForMenuTask, "Game.WaitForMenuTask")                  \
    X(OpenMenuGuidedTask, "Game.OpenMenuGuidedTask")            \
    X(SelectTabGuidedTask, "Game.SelectTabGuidedTask")          \
    X(DefaultTask, "Game.DefaultTask")                          \
    X(TaskSequence, "Game.TaskSequence")                        \
    X(ConditionalTask, "Game.ConditionalTask")                  \
    X(RequirementList, "Game.RequirementList")                  \
    X(RequirementList, "Game.RequirementSet")                   \
    X(PlayerLevelRequirement, "Game.PlayerLevelRequirement")    \
    X(WaitForGameEventTask, "Game.WaitForGameEventTask")        \
    X(PlayerFlagRequirement, "Game.PlayerFlagRequirement")      \
    X(EntryCountRequirement, "Game.EntryCountRequirement")      \
    X(PendingRewardRequirement, "Game.PendingRewardRequirement") \
    X(TopMenuRequirement, "Game.TopMenuRequirement")            \
    X(EquippedItemRequirement, "Game.EquippedItemRequirement")  \
    X(BagItemRequirement, "Game.BagItemRequirement")            \
    X(UpgradeReadyRequirement, "Game.UpgradeReadyRequirement")

// The routine classes of the tutorials folder (Game/Tutorials), registered by its set-up.
#define GAME_TUTORIAL_ROUTINE_MESSAGE_TYPES(X)                      \
    X(FloorLevelRequirement, "Game.FloorLevelRequirement")          \
    X(UiElementStateRequirement, "Game.UiElementStateRequirement")  \
    X(ButtonClickedRequirement, "Game.ButtonClickedRequirement")    \
    X(BeginCombatTask, "Game.BeginCombatTask")                      \
    X(RunCountRequirement, "Game.RunCountRequirement")              \
    X(CatalogUnseenRequirement, "Game.CatalogUnseenRequirement")    \
    X(ContentAvailableRequirement, "Game.ContentAvailableRequirement") \
    X(BalanceSwitchOnRequirement, "Game.BalanceSwitchOnRequirement") \
    X(BalanceSwitchOffRequirement, "Game.BalanceSwitchOffRequirement") \
    X(BalanceSecondSwitchRequirement, "Game.BalanceSecondSwitchRequirement") \
    X(UpgradeAvailableRequirement, "Game.UpgradeAvailableRequirement") \
    X(OverviewMenuRequirement, "Game.OverviewMenuRequirement")      \
    X(HudHeaderTask, "Game.HudHeaderTask")                          \
    X(HudFullLayoutTask, "Game.HudFullLayoutTask")                  \
    X(WaitForBossPlacedTask, "Game.WaitForBossPlacedTask")          \
    X(WaitForCharacterEventTask, "Game.WaitForCharacterEventTask")  \
    X(ButtonStepTask, "Game.ButtonStepTask")                        \
    X(HudVisibilityTask, "Game.HudVisibilityTask")                  \
    X(RefreshUnlocksTask, "Game.RefreshUnlocksTask")                \
    X(SetPlayerFlagTask, "Game.SetPlayerFlagTask")                  \
    X(ShowMessagePopupTask, "Game.ShowMessagePopupTask")            \
    X(FloorKindRequirement, "Game.FloorKindRequirement")            \
    X(FloorEntryRequirement, "Game.FloorEntryRequirement")          \
    X(ModeActiveRequirement, "Game.ModeActiveRequirement")          \
    X(RunActiveRequirement, "Game.RunActiveRequirement")            \
    X(RoutineCompletedRequirement, "Game.RoutineCompletedRequirement") \
    X(GameModelCheckRequirement, "Game.GameModelCheckRequirement")  \
    X(CloseAllMenusTask, "Game.CloseAllMenusTask")                  \
    X(WaitForActiveCharacterTask, "Game.WaitForActiveCharacterTask") \
    X(WaitForActiveCharacterTask, "Game.WaitForActiveCharactersTask") \
    X(ShowProgressPanelTask, "Game.ShowProgressPanelTask")          \
    X(AnimateSideButtonsTask, "Game.AnimateSideButtonsTask")        \
    X(WaitForMenusIdleTask, "Game.WaitForMenusIdleTask")            \
    X(WaitForTargetInRangeTask, "Game.WaitForTargetInRangeTask")    \
    X(PointAtElementTask, "Game.PointAtElementTask")                \
    X(MarkTargetTask, "Game.MarkTargetTask")                        \
    X(AnimatorStateStep, "Game.AnimatorStateStep")                  \
    X(OpenRewardMenuTask, "Game.OpenRewardMenuTask")                \
    X(EquipItemTask, "Game.EquipItemTask")                          \
    X(UpgradeItemGuidedTask, "Game.UpgradeItemGuidedTask")          \
    X(ShowHudTask, "Game.ShowHudTask")                              \
    X(SetHudButtonFlagTask, "Game.SetHudButtonFlagTask")            \
    X(ScreenOverlayTask, "Game.ScreenOverlayTask")                  \
    X(EnterFloorPhaseTask, "Game.EnterFloorPhaseTask")              \
    X(ShowPrefabTask, "Game.ShowPrefabTask")                        \
    X(SetProgressPanelValueTask, "Game.SetProgressPanelValueTask")  \
    X(SetFloorNameTask, "Game.SetFloorNameTask")                    \
    X(SetProgressFloorTask, "Game.SetProgressFloorTask")            \
    X(SetUiTuningValueTask, "Game.SetUiTuningValueTask")            \
    X(FloorProgressRequirement, "Game.FloorProgressRequirement")    \
    X(CollectionTotalRequirement, "Game.CollectionTotalRequirement") \
    X(PlayerStateRequirement, "Game.PlayerStateRequirement")        \
    X(RankRequirement, "Game.RankRequirement")                      \
    X(UnlockIdRequirement, "Game.UnlockIdRequirement")              \
    X(AffordProductRequirement, "Game.AffordProductRequirement")    \
    X(ProgressCountRequirement, "Game.ProgressCountRequirement")    \
    X(ProgressValueRequirement, "Game.ProgressValueRequirement")    \
    X(HudVisibilityTask, "Game.HudLayoutTask")                      \
    X(OpenRewardMenuTask, "Game.CeremonyTask")                      \
    X(ModifierGrantMessage, "Game.ModifierGrantMessage")          \
    X(SetPlayerSlotEntryTask, "Game.SetPlayerSlotEntryTask")      \
    X(ShowOfferTask, "Game.ShowOfferTask")                        \
    X(CharacterActionTask, "Game.CharacterActionTask")            \
    X(ActivateMenuSelectionTask, "Game.ActivateMenuSelectionTask")    \
    X(UpgradeAffordableTask, "Game.UpgradeAffordableTask")        \
    X(UpgradeToTierTask, "Game.UpgradeToTierTask")                \
    X(CountOpponentEventsTask, "Game.CountOpponentEventsTask")    \
    X(AwaitFlaggedEventTask, "Game.AwaitFlaggedEventTask")        \
    X(FloorRequirement, "Game.FloorIndexRequirement")                \
    X(GameEventFlagRequirement, "Game.GameEventFlagRequirement")      \
    X(GameEventFlagRequirement, "Game.GameEvent6Requirement")     \
    X(CharacterViewVisibilityTask, "Game.CharacterViewVisibilityTask") \
    X(WaitForCharacterViewTask, "Game.WaitForCharacterViewTask")  \
    X(AwaitEntryCeremonyTask, "Game.AwaitEntryCeremonyTask")      \
    X(AwaitEntryEventTask, "Game.AwaitEntryEventTask")            \
    X(GatedTaskSequence, "Game.GatedTaskSequence")                \
    X(IfSwitchAOffTask, "Game.IfSwitchAOffTask")                  \
    X(IfSwitchBOnTask, "Game.IfSwitchBOnTask")                    \
    X(IfSwitchBOnTask, "Game.IfSwitchBTask")                     \
    X(IfSwitchAOnTask, "Game.IfSwitchAOnTask")                    \
    X(CharacterLevelRequirement, "Game.CharacterLevelRequirement") \
    X(CharacterProgressRequirement, "Game.CharacterProgressRequirement") \
    X(PendingRewardsRequirement, "Game.PendingRewardsRequirement") \
    X(PendingRewardTapRequirement, "Game.PendingRewardTapRequirement") \
    X(FloorGradeRequirement, "Game.FloorGradeRequirement")        \
    X(RefreshHudTask, "Game.RefreshHudTask")                      \
    X(RefreshProgressPanelTask, "Game.RefreshProgressPanelTask")  \
    X(StampServerTimeTask, "Game.StampServerTimeTask")            \
    X(BattlefieldModifierTask, "Game.BattlefieldModifierTask")    \
    X(BattlefieldModifierTask, "Game.ConfigFloatTask")            \
    X(CharacterViewVisibilityTask, "Game.CharacterViewFlagTask")  \
    X(AwaitEntryCeremonyTask, "Game.WaitForMenuContentTask")      \
    X(AwaitEntryEventTask, "Game.WaitForMenuEventTask")           \
    X(CountOpponentEventsTask, "Game.WaitForCharacterValueTask")  \
    X(CharacterLevelRequirement, "Game.CharacterStatRequirement") \
    X(PendingRewardsRequirement, "Game.PendingRewardCellsRequirement") \
    X(RunActiveRequirement, "Game.ModeRunRequirement")            \
    X(SetPlayerFlagTask, "Game.MarkPlayerFlagTask")               \
    X(ButtonStepTask, "Game.GuidedButtonTask")                    \
    X(UiElementStateRequirement, "Game.ButtonInteractableRequirement") \
    X(RefreshHudTask, "Game.HudRefreshTask")                      \
    X(CatalogUnseenRequirement, "Game.ContentOwnedRequirement")   \
    X(OverviewMenuRequirement, "Game.MenuStateRequirement")       \
    X(HudHeaderTask, "Game.HudFlagTask")                          \
    X(BeginCombatTask, "Game.CombatServiceTask")                  \
    X(HudFullLayoutTask, "Game.HudButtonTask")                    \
    X(WaitForCharacterEventTask, "Game.WaitForGameEvent13Task")

// Every stored message class, both folders'.
#define GAME_ALL_TUTORIAL_MESSAGE_TYPES(X) GAME_TUTORIAL_MESSAGE_TYPES(X) GAME_TUTORIAL_ROUTINE_MESSAGE_TYPES(X)

// The equipment tiers a tier step names: the difficulty rating's labels, the lowest tier (easiest floor) first.
#define GAME_EQUIPMENT_TIER_LABELS(X) X("rating.easy") X("rating.fair") X("rating.hard") X("rating.deadly")

// Defines the members of BalanceConstantKind, which an integer entry can name in ConstantName. The
// numbers do not follow the names: SecondSetting is 1, ThirdSetting is 2 and FirstSetting is 3, so
// code has to go by member and not by position. An entry naming FirstSetting parses to 3 and takes
// Setting031, while one naming Three parses to 0 and takes the fixed value 3. A new member also
// needs a case in GetBalanceConstant, or resolving an entry that names it throws. Renaming a
// member makes stored entries with the old name fail when their payload is decoded.
#define GAME_BALANCE_CONSTANT_KIND(X) X(Three, 0) X(SecondSetting, 1) X(ThirdSetting, 2) X(FirstSetting, 3)
// How a lesson's offer shows its amount: as a price in its kind's currency, or as free.
#define GAME_OFFER_DISPLAY(X) X(Amount, 0) X(Free, 1)
// One list serves three enumerations in the table at the end: FloorComparison,
// CharacterLevelComparison and CharacterProgressComparison. Adding, renaming or renumbering a
// member here changes all three together. The zero member is also the default, because
// GetPayloadEnum reads an absent or empty field as zero: a payload without the field compares as
// Exactly. Swapping the two numbers would silently turn such payloads into AtLeast. The equality
// member is called Exactly here but Equal in the next two lists, and payloads carry the name, so
// authored text has to use the word that belongs to its own enumeration.
#define GAME_FLOOR_COMPARISON(X) X(Exactly, 0) X(AtLeast, 1)
// PlayerLevelRequirement holds one of these beside its level. Equal is 0, which is both the value
// its Mode field starts with and what an absent field reads as. The choice decides whether the
// requirement can fail: with level 5 and Equal, a player at level 6 has passed the only level that
// fits, so it has failed; with AtLeast the same player does not make it fail. IsMet answers a mode
// it does not know with the argument error, so a member added here has to be handled there too.
// AtMost exists only in the separate ComparisonKind list and is no member of this one.
#define GAME_COMPARISON_MODE(X) X(Equal, 0) X(AtLeast, 1)
// A floor grade's comparison.
#define GAME_COMPARISON_KIND(X) X(Equal, 0) X(AtLeast, 1) X(AtMost, 2)
// The menus a tutorial names; any other window id reads as its decimal number.
#define GAME_TUTORIAL_MENU_ID(X) X(None, 0) X(ContentWindow, 9) X(Popup, 10) X(TabbedOverview, 23) X(Ceremony, 26) X(DetailWindow, 27) X(BaseScreen, 33) X(AugmentTab, 34)
// Registered as MenuMode in the table at the end. Payloads carry the member's name as text, while
// code works with the number, so the two can change with different effects. Renaming Second leaves
// payloads already written with a word that is no longer a member; renumbering it leaves their
// text valid but changes the integer that code gets. Default has to stay at 0, since an absent or
// empty field reads as the zero member: a payload may leave the field out to mean Default, but has
// to write Second to get the other mode.
#define GAME_MENU_MODE(X) X(Default, 0) X(Second, 1)
// Where a message's text takes the values of its placeholders from.
#define GAME_MESSAGE_TEXT_SOURCE(X) X(None, 0) X(RandomCatalogEntry, 1)
// What a screen-overlay step does with the overlay before its wait: lift it, or leave it as it is.
#define GAME_SCREEN_OVERLAY_MODE(X) X(Lift, 0) X(Keep, 1)
// The HUD's layouts a lesson names; only the full one is served.
#define GAME_HUD_LAYOUT(X) X(Full, 0) X(Reduced, 1)
// Whether the game mode runs (1 is active).
#define GAME_MODE_ACTIVITY(X) X(Inactive, 0) X(Active, 1)
// The screen elements a tutorial points at or guides a tap to.
// The models an animator step resolves by kind when it runs.
#define GAME_ANIMATED_TARGET_KIND(X) X(None, 0) X(ActiveHero, 1) X(NearestEnemy, 2)
// The equipment slot an equip lesson teaches (1 to 3: the overview's tabs 0 to 2).
#define GAME_TUTORIAL_EQUIPMENT_SLOT(X) X(None, 0) X(Weapon, 1) X(Armour, 2) X(Charm, 3)
// Whose character a character step means: only the active hero.
#define GAME_CHARACTER_SELECTOR(X) X(ActiveCharacter, 0)
// The badge board's kinds a lesson names (any other kind reads as its decimal number).
#define GAME_PENDING_REWARD_KIND(X) X(None, 0) X(Chest, 1) X(TimedChest, 2) X(Unlock, 4) X(Offers, 7) X(Collection, 14) X(Milestone, 18)
// The digits in the names are not the member numbers: AbilityButton0 is 3 and AbilityButton1 is 4,
// and adding one more gives SpecialButton, not another ability button. This is a separate
// enumeration from the longer element list below, and their numbers do not agree: 3 means
// AbilityButton0 here but SideButtonOne there, where AbilityButtonZero is 4. Casting one to the
// other would therefore pick a different element, so a conversion has to go member by member. None
// is 0, the value an absent field reads as, so code that reads a HudElement has to expect it.
#define GAME_HUD_ELEMENT(X) X(None, 0) X(SideButtonC, 1) X(SideButtonE, 2) X(AbilityButton0, 3) X(AbilityButton1, 4) X(SpecialButton, 5) X(OverviewTab, 6)

// The numbers run from 0 to 36 without a gap, but do not follow the numbers in the names:
// ShopTabFive is 2, ShopTabSix is 20 and ShopTabSeven is 36, and SideButtonFour at 7 comes before
// SideButtonTwo at 15. An element can therefore not be reached by adding an offset to a related
// one. Appending a member as 37 leaves the existing values alone, while inserting one and shifting
// the rest changes them. Each row except the last needs its closing backslash, and a line comment
// on a continued row would swallow the rows after it, because lines are joined before comments are
// removed.
#define GAME_UI_ELEMENT_ID(X)                                                                                                                  \
    X(None, 0) X(ProgressPanel, 1) X(ShopTabFive, 2) X(SideButtonOne, 3) X(AbilityButtonZero, 4) X(AbilityButtonOne, 5) X(AbilityButtonThree, 6) \
        X(SideButtonFour, 7) X(ShopCostRow, 8) X(EntryThirteenAction, 9) X(SideButtonThreeArea, 10) X(BaseScreenMenu65, 11)                  \
        X(BaseScreenMenu23, 12) X(EntryTwentyThreeAction, 13) X(BaseScreenMenu29, 14) X(SideButtonTwo, 15) X(SkillCellFourteen, 16)         \
        X(MenuNineAction, 17) X(OverviewTabOne, 18) X(OverviewTabFour, 19) X(ShopTabSix, 20) X(MenuEightAction, 21) X(SideButtonThree, 22) \
        X(OfferSectionZero, 23) X(EntryFiftyOneFirst, 24) X(EntryFiftyOneSecond, 25) X(OverviewCellUnequipped, 26) X(ListEntryWeapon, 27)  \
        X(OverviewAction, 28) X(OverviewCellWeapon, 29) X(OverviewCellArmour, 30) X(OverviewCellTrinket, 31) X(PopupPanel, 32)            \
        X(RewardListFirst, 33) X(PendingRewardChest, 34) X(PendingRewardFirst, 35) X(ShopTabSeven, 36)

// (enumeration's full type name, member list): the enumerations payloads carry.
#define GAME_TUTORIAL_PAYLOAD_ENUMS(X)                        \
    X("Game.BalanceConstantKind", GAME_BALANCE_CONSTANT_KIND) \
    X("Game.FloorComparison", GAME_FLOOR_COMPARISON)          \
    X("Game.ComparisonMode", GAME_COMPARISON_MODE)            \
    X("Game.ComparisonKind", GAME_COMPARISON_KIND)            \
    X("Game.FloorPhase", GAME_FLOOR_PHASE)                    \
    X("Game.TutorialMenuId", GAME_TUTORIAL_MENU_ID)           \
    X("Game.MenuMode", GAME_MENU_MODE)                        \
    X("Game.HudElement", GAME_HUD_ELEMENT)                    \
    X("Game.AnimatedTargetKind", GAME_ANIMATED_TARGET_KIND)  \
    X("Game.UiElementId", GAME_UI_ELEMENT_ID)                  \
    X("Game.MessageTextSource", GAME_MESSAGE_TEXT_SOURCE)    \
    X("Game.ModeActivity", GAME_MODE_ACTIVITY)               \
    X("Game.HudLayout", GAME_HUD_LAYOUT)                     \
    X("Game.ScreenOverlayMode", GAME_SCREEN_OVERLAY_MODE)    \
    X("Game.EquipmentSlot", GAME_TUTORIAL_EQUIPMENT_SLOT)    \
    X("Game.UnlockId", GAME_UNLOCK_ID)                       \
    X("Game.CurrencyKind", GAME_CURRENCY_KIND)               \
    X("Game.OfferDisplay", GAME_OFFER_DISPLAY)               \
    X("Game.CharacterSelector", GAME_CHARACTER_SELECTOR)     \
    X("Game.CharacterLevelComparison", GAME_FLOOR_COMPARISON) \
    X("Game.CharacterProgressComparison", GAME_FLOOR_COMPARISON) \
    X("Game.PendingRewardKind", GAME_PENDING_REWARD_KIND)

#pragma once
// The stored tutorial messages' names, as a table both the game and the data
// builder read: the factory's type names and the enumerations that payloads
// carry by member name. Header-only (member lists and texts), so the builder
// checks authored routines against exactly what the game can decode; the game
// checks at its start that its factory serves each of these names.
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
    X(DefaultTask, "Game.DefaultTask")                          \
    X(TaskSequence, "Game.TaskSequence")                        \
    X(ConditionalTask, "Game.ConditionalTask")                  \
    X(RequirementList, "Game.RequirementList")                  \
    X(RequirementList, "Game.RequirementSet")                   \
    X(PlayerLevelRequirement, "Game.PlayerLevelRequirement")    \
    X(WaitForGameEventTask, "Game.WaitForGameEventTask")

#define GAME_BALANCE_CONSTANT_KIND(X) X(Three, 0) X(SecondSetting, 1) X(ThirdSetting, 2) X(FirstSetting, 3)
#define GAME_FLOOR_COMPARISON(X) X(Exactly, 0) X(AtLeast, 1)
#define GAME_COMPARISON_MODE(X) X(Equal, 0) X(AtLeast, 1)
// The menus a tutorial names; any other window id reads as its decimal number.
#define GAME_TUTORIAL_MENU_ID(X) X(None, 0) X(Popup, 10) X(TabbedOverview, 23) X(Ceremony, 26) X(BaseScreen, 33) X(AugmentTab, 34)
#define GAME_MENU_MODE(X) X(Default, 0) X(Second, 1)
// The screen elements a tutorial points at or guides a tap to.
#define GAME_HUD_ELEMENT(X) X(None, 0) X(SideButtonC, 1) X(SideButtonE, 2) X(AbilityButton0, 3) X(AbilityButton1, 4) X(SpecialButton, 5) X(OverviewTab, 6)

// (enumeration's full type name, member list): the enumerations payloads carry.
#define GAME_TUTORIAL_PAYLOAD_ENUMS(X)                        \
    X("Game.BalanceConstantKind", GAME_BALANCE_CONSTANT_KIND) \
    X("Game.FloorComparison", GAME_FLOOR_COMPARISON)          \
    X("Game.ComparisonMode", GAME_COMPARISON_MODE)            \
    X("Game.FloorPhase", GAME_FLOOR_PHASE)                    \
    X("Game.TutorialMenuId", GAME_TUTORIAL_MENU_ID)           \
    X("Game.MenuMode", GAME_MENU_MODE)                        \
    X("Game.HudElement", GAME_HUD_ELEMENT)

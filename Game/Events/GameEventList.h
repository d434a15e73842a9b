/*
 * Holds the single table from which the preprocessor generates the hub code. A consumer defines a
 * macro with four parameters and passes its name to a list macro, which expands it once per event
 * in rising index order. GameEvents.h makes the handler aliases, the chains and the operation
 * declarations this way, and GameEvents.cpp the add and remove bodies. The table is cut into
 * blocks with event 25 in one of its own, and two joining macros put the blocks together with and
 * without it. The declarations before the table are the ones its argument types need.
 */
#pragma once
// The gameplay events, by index: X(index, three-digit index, Name, (argument types...)).
// Both gameplay hubs, their interface, the handler types and the tests are made
// from this one list. Object arguments are non-owning pointers to live model
// objects; the hubs never look at the arguments.
#include <cstdint>
#include <string>

#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
// AnyObject is a pointer to this class, which is only declared here. Code that passes a derived
// object as AnyObject needs the full definition of the derived class, because the compiler cannot
// convert the pointer without seeing the base.
class ScriptObject;
}

namespace Game
{
// The classes from here to ModeContentEntry appear in the events only behind pointers, so their
// names are enough and this header needs none of their definitions. A handler that reads through
// such an argument has to include the header of that class itself.
class Character;
class FloorState;
class Battlefield;
class Player;
class EquipmentItem;
class ItemStack;
class Runestone;
class UpgradeCard;
class SkillInstance;
class WeightedTable;
class Reward;
class Projectile;
class Buff;
class AreaEffect;
class Goal;
// PlayerSlots and PlayerSlot are two different classes, one letter apart: event 118 carries the
// first, events 119 to 123 the second.
class PlayerSlots;
class PlayerSlot;
class ModeRunRecord;
class ModeContentEntry;

// Enumerations the events carry; their members live with their own subsystems.
enum class SkillKind : int32_t;
// The stated int32_t makes each of these enumerations a complete type here, so an event can pass
// one by value before its members are known. The full definition must repeat the same underlying
// type or it will not compile. Events 7 and 8 carry two FloorPhase values side by side; both have
// one type, so the compiler accepts them in either order and the raiser has to keep the order
// right.
enum class FloorPhase : int32_t;
enum class TimedEffectKind : int32_t;
// Events 37, 96 and 98 carry this directly before a double. A scoped enumeration has no implicit
// conversion to or from a number, so the two cannot be exchanged unnoticed.
enum class CurrencyKind : int32_t;
enum class CounterKind : int32_t;
enum class UnlockListKind : int32_t;
// Event 16 ends in HitKind, SkillKind, HitSource. These are three distinct types with no implicit
// conversion between them, so a wrong order is caught at compile time. The three bools just before
// them have no such protection and depend on the raiser's order alone.
enum class HitKind : int32_t;
enum class HitSource : int32_t;

using AnyObject = OrvanEngine::ScriptObject*;

// The two references a currency change passes through from its caller.
struct CurrencyContext
{
    // Both references start as null, so a default CurrencyContext carries no reference, and one
    // with only the first set is equally valid. Neither pointer owns its object.
    AnyObject first = nullptr;
    AnyObject second = nullptr;
    // Compares the two pointers in order, by identity and not by what the objects contain: {a, b}
    // equals another {a, b} but not {b, a}, and two default contexts are equal.
    bool operator==(const CurrencyContext&) const = default;
};
} // namespace Game

// Each index is written twice because the forms serve different uses. The plain number becomes a
// template argument, where 008 would be an invalid octal literal and 010 would mean 8; the
// three-digit form is only pasted into names, so event 8 gives GameEventHandler<8, ...> and
// GameEvent008Handler. The parentheses keep the commas of the argument types inside one macro
// argument. The list puts nothing between entries, so X must supply any semicolon itself.
// GameEventInterfacePosition maps these indexes to themselves, except that 3 gives 4 and 4 gives
// 3.
#define GAME_EVENTS_0_24(X)                                                                                     \
    X(0, 000, GameReady, ())                                                                                         \
    X(1, 001, FloorEntered, (FloorState*))                                                                           \
    X(2, 002, FloorPrepared, (FloorState*))                                                                          \
    X(3, 003, FloorExitStarted, (FloorState*))                                                                       \
    X(4, 004, FloorExited, (FloorState*))                                                                            \
    X(5, 005, FloorSceneLoaded, (Battlefield*))                                                                      \
    X(6, 006, FloorFinished, (Battlefield*))                                                                         \
    X(7, 007, FloorPhaseChanging, (FloorPhase, FloorPhase, float))                                                   \
    X(8, 008, FloorPhaseChanged, (FloorPhase, FloorPhase))                                                           \
    X(9, 009, CharacterCreated, (Character*))                                                                        \
    X(10, 010, CharacterSpawned, (Character*))                                                                       \
    X(11, 011, SpawnListCompleted, (AnyObject, bool))                                                                \
    X(12, 012, CharacterDespawning, (Character*))                                                                    \
    X(13, 013, CharacterDied, (Character*, Character*, bool, SkillKind))                                             \
    X(14, 014, CharacterRevived, (Character*))                                                                       \
    X(15, 015, HeroCue, (Character*))                                                                                \
    X(16, 016, DamageDealt,                                                                                          \
      (Character*, Character*, OrvanEngine::Vector3, double, bool, bool, bool, HitKind, SkillKind, HitSource))  \
    X(17, 017, AttackStarted, (Character*, Character*))                                                              \
    X(18, 018, PointActionStarted, (Character*, OrvanEngine::Vector3))                                               \
    X(19, 019, PointActionReleased, (Character*, OrvanEngine::Vector3, AnyObject))                                   \
    X(20, 020, AttackResolved, (Character*, OrvanEngine::Vector3, bool))                                             \
    X(21, 021, AttackFinished, (Character*, Character*, OrvanEngine::Vector3, int32_t))                              \
    X(22, 022, CharacterActionStopped, (Character*))                                                                 \
    X(23, 023, CharacterHealed, (Character*, double, bool))                                                          \
    X(24, 024, CharacterTargetChanged, (Character*, Character*))

// Kept apart because it is expanded separately: the hub classes declare its operations through
// GAME_EVENT_HUB_CLASS_OPERATIONS, and GameEvents.cpp defines them per hub. Its chain still sits
// in GameEventChains like the others, but code holding an IGameEvents has no add, remove or raise
// for it, and GameEventInterfacePosition(25) is -1.
#define GAME_EVENT_25(X) \
    X(25, 025, PositionNoticed, (AnyObject, OrvanEngine::Vector3))

// With event 25 off the interface, positions from here on are one less than the index: event 26
// has position 25, so its add is at 50, its remove at 51 and its raise at 290. An index must not
// be used twice. Two entries with the same index and the same argument types would repeat an
// identical alias, which C++ allows, and both events would then silently share one handler type.
// Event 37 passes its CurrencyContext by value, but its string by reference.
#define GAME_EVENTS_26_44(X)                                                                                    \
    X(26, 026, CharacterReset, (Character*, bool))                                                                   \
    X(27, 027, StatusEffectStarted, (Character*, SkillKind, float, AnyObject))                                       \
    X(28, 028, StatusEffectExpired, (Character*, SkillKind, AnyObject))                                              \
    X(29, 029, EffectTriggered, (Character*, SkillKind, AnyObject))                                                  \
    X(30, 030, StatusEffectEnded, (Character*, SkillKind, AnyObject))                                                \
    X(31, 031, SkillUpgraded, (Character*, SkillInstance*))                                                          \
    X(32, 032, StatusEffectRemoved, (Character*, SkillKind))                                                         \
    X(33, 033, CharacterAbilitiesChanged, (Character*))                                                              \
    X(34, 034, PairNoticed, (AnyObject, AnyObject))                                                                  \
    X(35, 035, CharacterPlacementChanged, (Character*))                                                              \
    X(36, 036, BattlefieldCleared, (Character*))                                                                     \
    X(37, 037, CurrencyChanged, (Player*, CurrencyKind, double, bool, const std::string&, CurrencyContext, double))         \
    X(38, 038, ItemAdded, (Character*, ItemStack*, AnyObject))                                                   \
    X(39, 039, ItemSold, (Character*, ItemStack*, double, AnyObject))                                            \
    X(40, 040, ItemUpgraded, (Character*, ItemStack*, int32_t, bool))                                            \
    X(41, 041, ItemEquipped, (Character*, ItemStack*, ItemStack*))                                           \
    X(42, 042, ItemViewed, (Character*, ItemStack*))                                                             \
    X(43, 043, ItemMarked, (ItemStack*))                                                                         \
    X(44, 044, ItemCaughtUp, (ItemStack*, double))

// A name becomes a field of GameEventChains and the ending of add_, remove_ and Raise, so it must
// be unique and a valid identifier, and it cannot be IsBlocked, which that struct already uses.
// Strings, as in events 48 and 65 to 67, are const references to the raiser's argument; a handler
// that needs the text after the raise has to copy it. An empty list, as in event 68, still needs
// its parentheses. A // comment inside the block would swallow the entries after it, because the
// backslashes join the lines first.
#define GAME_EVENTS_45_88(X)                                                                                    \
    X(45, 045, ItemLevelBought, (Player*, ItemStack*, double))                                                   \
    X(46, 046, RewardDropped, (WeightedTable*, OrvanEngine::Vector3, Reward*))                                       \
    X(47, 047, RewardGranted, (Player*, Reward*))                                                                    \
    X(48, 048, DungeonLevelUnlocked, (AnyObject, const std::string&))                                                       \
    X(49, 049, ActiveCharacterSwitched, (Character*))                                                                \
    X(50, 050, CharacterShown, (Character*))                                                                         \
    X(51, 051, CharacterLevelledUp, (Character*))                                                                    \
    X(52, 052, EntityNoticed, (AnyObject))                                                                           \
    X(53, 053, EntitySignalled, (AnyObject))                                                                         \
    X(54, 054, ProjectileLaunched, (Projectile*))                                                                    \
    X(55, 055, ProjectileHit, (Projectile*, AnyObject))                                                              \
    X(56, 056, ProjectileRemoved, (Projectile*))                                                                     \
    X(57, 057, MultiHitScored, (Player*, int32_t))                                                                   \
    X(58, 058, MultiHitBonusGranted, (Player*, int32_t, double))                                                     \
    X(59, 059, EffectCooldownCleared, (Character*, SkillKind))                                                       \
    X(60, 060, ProgressReborn, (Player*, int32_t, int32_t))                                                          \
    X(61, 061, PlayerLevelledUp, (Player*, bool))                                                                    \
    X(62, 062, TimedEffectStarted, (Player*, TimedEffectKind, AnyObject))                                            \
    X(63, 063, TimedEffectEnded, (Player*, TimedEffectKind))                                                         \
    X(64, 064, FloorsAdvanced, (Player*, int32_t, int32_t, int32_t))                                                 \
    X(65, 065, TutorialStarted, (Player*, const std::string&))                                                              \
    X(66, 066, TutorialCompleted, (Player*, const std::string&))                                                            \
    X(67, 067, CollectibleClaimed, (Player*, const std::string&, int32_t))                                                  \
    X(68, 068, PathRefreshRequested, ())                                                                             \
    X(69, 069, SkillActivated, (SkillInstance*))                                                                     \
    X(70, 070, TimeScaleChanging, (float))                                                                           \
    X(71, 071, TimeScaleChanged, (float))                                                                            \
    X(72, 072, ToggleBChanged, (bool))                                                                               \
    X(73, 073, ToggleCChanged, (bool))                                                                               \
    X(74, 074, RotatingSlotsRefreshed, (Player*))                                                                    \
    X(75, 075, RotatingSlotsFlagged, (Player*))                                                                      \
    X(76, 076, BuffAdded, (Character*, Buff*))                                                                       \
    X(77, 077, BuffRemoving, (Character*, Buff*))                                                                    \
    X(78, 078, BuffRemoved, (Character*, Buff*))                                                                     \
    X(79, 079, BuffRefreshed, (Character*, Buff*))                                                                   \
    X(80, 080, RunestoneAcquired, (Player*, Runestone*, bool))                                                  \
    X(81, 081, RunestoneActivated, (AnyObject, Runestone*))                                                     \
    X(82, 082, RunestonePieceAdded, (Player*, Runestone*))                                                      \
    X(83, 083, RunestoneLevelledUp, (AnyObject, Runestone*))                                                    \
    X(84, 084, RunestoneSlotted, (Player*, Runestone*))                                                         \
    X(85, 085, RunestoneSeen, (Player*, Runestone*))                                                            \
    X(86, 086, DisabledChanged, (Character*))                                                                        \
    X(87, 087, HeldChanged, (Character*))                                                                            \
    X(88, 088, CharacterInterrupted, (Character*))

// Here too the position is the index less one, so event 132 has position 131, with add at 262,
// remove at 263 and raise at 396. Events 124 and 125 are the exception and trade places: 124 has
// position 124 and 125 has position 123. Reordering or inserting entries therefore means
// revisiting GameEventInterfacePosition. GameEventCount is a written 133, not a count taken from
// this list, so it has to be changed along with the number of entries.
#define GAME_EVENTS_89_132(X)                                                                                   \
    X(89, 089, ItemLevelIncremented, (Character*, ItemStack*))                                                   \
    X(90, 090, RankingDataChanged, (AnyObject))                                                                      \
    X(91, 091, BoostStarted, ())                                                                                     \
    X(92, 092, BoostEnded, ())                                                                                       \
    X(93, 093, CharacterRelocationStarted, (Character*))                                                             \
    X(94, 094, CharacterRelocated, (Character*))                                                                     \
    X(95, 095, AugmentAdded, (Player*, const std::string&))                                                                 \
    X(96, 096, AugmentBought, (Player*, const std::string&, CurrencyKind, double))                                          \
    X(97, 097, SkillListChanged, (AnyObject, AnyObject))                                                             \
    X(98, 098, CurrencyCharged, (AnyObject, AnyObject, CurrencyKind, double))                                        \
    X(99, 099, PlayerNameChanged, (Player*))                                                                         \
    X(100, 100, AreaEffectStarted, (AreaEffect*))                                                                    \
    X(101, 101, AreaEffectEnded, (AreaEffect*))                                                                      \
    X(102, 102, ClockRewound, (int64_t))                                                                             \
    X(103, 103, UnlocksAvailable, (UnlockListKind))                                                                  \
    X(104, 104, CompanionGranted, (Player*, const std::string&, bool))                                                      \
    X(105, 105, CompanionSelected, (Player*, UpgradeCard*))                                                       \
    X(106, 106, CompanionLevelled, (Player*, const std::string&, bool))                                                     \
    X(107, 107, CompanionUnlocked, (Player*, const std::string&, bool))                                                     \
    X(108, 108, ChallengeStarted, (Player*, int32_t))                                                                \
    X(109, 109, ChallengeEnded, (Player*, int32_t, int32_t))                                                         \
    X(110, 110, GoalAssigned, (Player*, Goal*))                                                                      \
    X(111, 111, GoalFlagged, (Player*, Goal*))                                                                       \
    X(112, 112, GoalCompleted, (Player*, Goal*, bool))                                                               \
    X(113, 113, CharacterCounterChanged, (Character*, CounterKind, int32_t))                                         \
    X(114, 114, PromotionEventStarted, (Player*, const std::string&))                                                       \
    X(115, 115, PromotionEventExpired, (Player*, const std::string&))                                                       \
    X(116, 116, PromotionEventViewed, (Player*, const std::string&))                                                        \
    X(117, 117, PromotionEventContinued, (Player*, const std::string&))                                                     \
    X(118, 118, OfferAdded, (PlayerSlots*, const std::string&))                                                             \
    X(119, 119, OfferReset, (PlayerSlot*))                                                                           \
    X(120, 120, OfferStarted, (PlayerSlot*))                                                                         \
    X(121, 121, OfferFlagged, (PlayerSlot*))                                                                         \
    X(122, 122, OfferCounted, (PlayerSlot*))                                                                         \
    X(123, 123, OfferCompleted, (PlayerSlot*))                                                                       \
    X(124, 124, TutorialStepReported, (Player*, AnyObject, AnyObject, const std::string&, int64_t))                         \
    X(125, 125, FloorRestarted, ())                                                                                  \
    X(126, 126, ModeRunChanged, (Player*, ModeRunRecord*, ModeRunRecord*))                                           \
    X(127, 127, ModeEntryBought, (Player*, ModeRunRecord*, int32_t, double))                                         \
    X(128, 128, ModeModifierAdded, (Player*, const std::string&, bool, int32_t))                                            \
    X(129, 129, ModeContentUpdated, (Player*, ModeContentEntry*))                                                    \
    X(130, 130, ModeSelected, (Player*, const std::string&))                                                                \
    X(131, 131, ModePointsAdded, (Player*, int32_t))                                                                 \
    X(132, 132, ModeSequenceFinished, ())

// Event 25 is declared by the hubs but is not part of IGameEvents.
#define GAME_INTERFACE_EVENTS(X) GAME_EVENTS_0_24(X) GAME_EVENTS_26_44(X) GAME_EVENTS_45_88(X) GAME_EVENTS_89_132(X)
// The blocks hold 25, 1, 19, 44 and 44 events, 133 together, and 132 without event 25. This list
// feeds the handler aliases and the chain fields, while GAME_INTERFACE_EVENTS feeds the
// operations. A new block therefore belongs in both: added only here, its events would have chains
// but no way to subscribe or raise; added only to the interface list, the operations would name
// handlers and chains that do not exist and the build would fail.
#define GAME_EVENTS(X) GAME_EVENTS_0_24(X) GAME_EVENT_25(X) GAME_EVENTS_26_44(X) GAME_EVENTS_45_88(X) GAME_EVENTS_89_132(X)

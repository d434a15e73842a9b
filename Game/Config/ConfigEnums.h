#pragma once
// The enumerations the configuration tables name their rows and cells by. The
// tables spell members by name; a number is read as the member of that value.
#include <cstdint>

#include "Game/Base/Enum.h"

namespace Game
{
#define GAME_CONTENT_KIND(X)                                                                                         \
    X(None, 0) X(Coins, 1) X(Gems, 2) X(Energy, 3) X(Keys, 4) X(Chest, 5) X(Equipment, 6) X(Treasure, 7) X(Relic, 8)  \
    X(Scroll, 9) X(Potion, 10) X(Rune, 11) X(Shard, 12) X(Token, 13) X(Badge, 14) X(Pet, 15) X(Spawn, 16)            \
    X(Trinket, 17) X(Boss, 18) X(ModeTreasure, 19) X(Hero, 20) X(Companion, 21) X(Weapon, 22) X(Armour, 23)          \
    X(Ring, 24) X(Charm, 25) X(Ticket, 26) X(Tome, 27) X(Banner, 28) X(Crown, 29) X(Emblem, 30)
GAME_ENUM(ContentKind, "Game.ContentKind", false, GAME_CONTENT_KIND)

// The kind catalogue's categories; 3 to 5 are the listed (inventory) kinds.
#define GAME_KIND_CATEGORY(X) X(None, 0) X(Currency, 1) X(Reward, 2) X(Item, 3) X(Gear, 4) X(Collectible, 5)
GAME_ENUM(KindCategory, "Game.KindCategory", false, GAME_KIND_CATEGORY)

// The player's currencies (kinds 1 to 6).
#define GAME_CURRENCY_KIND(X) X(None, 0) X(Coins, 1) X(Gems, 2) X(Energy, 3) X(Keys, 4) X(Medals, 5) X(Souls, 6)
GAME_ENUM(CurrencyKind, "Game.CurrencyKind", false, GAME_CURRENCY_KIND)

// The skills; the default order is 2, 1, 14, 11, 10, 13.
#define GAME_SKILL_KIND(X)                                                                                           \
    X(None, 0) X(Cleave, 1) X(Whirl, 2) X(Dash, 3) X(Shield, 4) X(Heal, 5) X(Frost, 6) X(Poison, 7) X(Burn, 8)       \
    X(Stun, 9) X(Volley, 10) X(Summon, 11) X(Quake, 12) X(Storm, 13) X(Totem, 14)
GAME_ENUM(SkillKind, "Game.SkillKind", false, GAME_SKILL_KIND)

// The perks items, characters and runestones carry; an enemy's poison (every n-th blow) too.
#define GAME_PERK_TYPE(X)                                                                                            \
    X(None, 0) X(Damage, 1) X(Health, 2) X(CritChance, 3) X(CritDamage, 4) X(Speed, 5) X(Leech, 6) X(Armour, 7)      \
    X(Thorns, 8) X(Coins, 9) X(Experience, 10) X(Cooldown, 11) X(Range, 12) X(Splash, 13) X(Regen, 14)      \
    X(Poison, 146)
GAME_ENUM(PerkType, "Game.PerkType", false, GAME_PERK_TYPE)

// What a perk asks of the character or player before it can be rolled (0: nothing).
#define GAME_PERK_REQUIREMENT(X) X(None, 0) X(Melee, 1) X(Ranged, 2) X(Magic, 3) X(Companion, 4)
GAME_ENUM(PerkRequirement, "Game.PerkRequirement", false, GAME_PERK_REQUIREMENT)

// The perks' categories (the effect codes of timed effects share the numbers).
#define GAME_PERK_CATEGORY(X) X(None, 0) X(Offence, 1) X(Defence, 2) X(Utility, 3) X(Fortune, 74) X(Fury, 80)
GAME_ENUM(PerkCategory, "Game.PerkCategory", false, GAME_PERK_CATEGORY)

// The unlocks (abilities) a player earns; runestones group by them.
#define GAME_UNLOCK_ID(X)                                                                                            \
    X(None, 0) X(Blade, 1) X(Bow, 2) X(Staff, 3) X(Pets, 4) X(Forge, 5) X(Runes, 14)
GAME_ENUM(UnlockId, "Game.UnlockId", false, GAME_UNLOCK_ID)

// An auxiliary enumeration perk rows carry as data.
#define GAME_PERK_TAG(X) X(None, 0) X(Fire, 1) X(Ice, 2) X(Shock, 3)
GAME_ENUM(PerkTag, "Game.PerkTag", false, GAME_PERK_TAG)
} // namespace Game

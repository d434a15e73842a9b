#pragma once
// The pooled scene effects by kind. A member's name is its prefab's name under
// Effects/Kinds/ (the data builder refuses a prefab there that is no member, and a pool
// row naming a member without its prefab); the values are what the game plays.
#include <cstdint>
#include <string>

#include "Game/Base/Enum.h"

namespace Game
{
#define GAME_EFFECT_KIND(X)                                                                                        \
    X(None, 0) X(Strike, 2) X(HeroDefeat, 7) X(CompanionStrike, 8) X(EliteBonusA, 25) X(TimedAura, 27)            \
    X(GolemArrival, 37) X(BoltTrail, 38) X(BoltImpact, 39) X(ScreenBurst, 59) X(RestoreBurst, 60)                   \
    X(StatusBoost, 70) X(StatusBuff, 71) X(Arrival, 77) X(EliteBonusB, 88) X(EliteReady, 110) X(RunBurst, 111)      \
    X(HeroStrikeA, 135) X(HeroStrikeB, 136) X(HeroStrikeC, 137) X(HeroStrikeD, 138) X(AllyStrike, 140) X(Hastened, 180)    \
    X(GroundMark, 12) X(TargetMark, 13) X(SpinAura, 14) X(ActionBurst, 16) X(SkillBurst, 18) X(FrontSweep, 20)      \
    X(VolleyBurst, 22) X(FrontMark, 23) X(FrontBlast, 24) X(SkillFlare, 31) X(HeldMarker, 78) X(HaltMarker, 79)      \
    X(BodyBlast, 98) X(CompanionBurst, 99) X(CompanionSpark, 109) X(AreaGlow, 118) X(SkillSpark, 117)                 \
    X(SkillFlash, 139) X(SkillAura, 169) X(Poisoned, 170)   \
    X(FollowerMarkA, 72) X(FollowerMarkB, 73) X(FollowerMarkC, 87) X(CastGlow, 171) X(FloorMotes, 172)
GAME_ENUM(EffectKind, "Game.EffectKind", false, GAME_EFFECT_KIND)

namespace EffectKinds
{
constexpr const char* kPrefabFolder = "Effects/Kinds/";
constexpr const char* kPoolTable = "Effects/EffectPools";
// The kinds the shared particle pool serves, with its first batch per kind; every other
// kind comes from the floor's own pool.
int32_t SharedPoolSize(int32_t kind);
inline bool IsShared(int32_t kind) { return SharedPoolSize(kind) > 0; }
// The member's name; empty for a value that is no member.
std::string NameOf(int32_t kind);
} // namespace EffectKinds
} // namespace Game

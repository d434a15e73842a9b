#pragma once
// The game's one-shot sounds by name: each member's name is its prefab under
// Prefabs/AudioSources/ and the name the groups data (Config/AudioGroupsData)
// lists; the data builder checks both against this same list. 0 is no sound. The
// ambience loops the controller cross-fades: 7 on a plain floor (shared by the
// run's pool), 8 and 9 on crypt and cavern floors (the floor's own pool). The
// fight's cues are 20000 plus the group the sound mapper plays them from.
#include <cstdint>
#include <string>

#define GAME_SOUND_ID(X)                                                                                                      \
    X(FloorAmbience, 7) X(CryptAmbience, 8) X(CavernsAmbience, 9) X(ButtonClickAlt, 38) X(ButtonClick, 39)                    \
    X(NoticeChime, 10) X(ChestOpen, 13) X(RewardViewOpen, 15) X(BannerStamp, 80) X(HeroSpecialHit, 117) X(HeroDown, 120)      \
    X(CompanionDown, 124) X(FlyOut, 178) X(Celebration, 493) X(FootstepLeft, 1101) X(FootstepRight, 1102) X(HeroStrike, 3001) \
    X(EnemyDeath, 4001) X(EnemyGrunt, 4101) X(LevelUp, 5601) X(HeroSwing, 7001) X(HeroSwingLow, 7002) X(HeroSwingHigh, 7003)  \
    X(WhooshIn, 7701) X(WhooshOut, 7801) X(CountdownTick, 8001)                                                            \
    X(FightCue9, 20009) X(FightCue11, 20011) X(FightCue12, 20012) X(FightCue14, 20014) X(FightCue16, 20016)               \
    X(FightCue17, 20017) X(FightCue18, 20018) X(FightCue43, 20043) X(FightCue51, 20051) X(FightCue64, 20064)              \
    X(FightCue66, 20066) X(FightCue67, 20067) X(FightCue68, 20068) X(FightCue69, 20069) X(FightCue70, 20070)              \
    X(FightCue98, 20098) X(FightCue119, 20119) X(FightCue120, 20120) X(FightCue121, 20121) X(FightCue122, 20122)          \
    X(FightCue123, 20123) X(FightCue129, 20129) X(FightCue130, 20130) X(FightCue136, 20136) X(FightCue143, 20143)         \
    X(FightCue144, 20144)

namespace Game
{
enum class SoundId : int32_t
{
    None = 0,
#define GAME_SOUND_ID_MEMBER(Name, Value) Name = Value,
    GAME_SOUND_ID(GAME_SOUND_ID_MEMBER)
#undef GAME_SOUND_ID_MEMBER
};

// A member's name, nullptr for a value that is none.
inline const char* SoundIdName(int32_t value)
{
    switch (value)
    {
#define GAME_SOUND_ID_NAME(Name, Value) \
    case Value: return #Name;
        GAME_SOUND_ID(GAME_SOUND_ID_NAME)
#undef GAME_SOUND_ID_NAME
    default: return nullptr;
    }
}

// The member of a name, case-sensitive; false for a name that is none.
inline bool ParseSoundId(const std::string& name, int32_t& value)
{
#define GAME_SOUND_ID_PARSE(Name, Value) \
    if (name == #Name)                   \
    {                                    \
        value = Value;                   \
        return true;                     \
    }
    GAME_SOUND_ID(GAME_SOUND_ID_PARSE)
#undef GAME_SOUND_ID_PARSE
    return false;
}

// Every member's value, in the list's order.
inline constexpr int32_t kSoundIds[] = {
#define GAME_SOUND_ID_VALUE(Name, Value) Value,
    GAME_SOUND_ID(GAME_SOUND_ID_VALUE)
#undef GAME_SOUND_ID_VALUE
};

inline constexpr const char* kSoundPrefabFolder = "Prefabs/AudioSources/";
} // namespace Game

#pragma once
// Level numbers over the dungeon-level registry (through IFloorLevels), the
// level bands, and the gameplay constants' difficulty labels.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Base/OrderedDict.h"
#include "Game/Base/Text.h"
#include "Game/Config/MathUtil.h"
#include "Game/Events/GameEventList.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
struct LevelTables
{
    static inline int32_t LevelSpan = 90;
    static inline int32_t LevelStep = 1;
    static constexpr const char* Text1 = "Level";
    static constexpr const char* Text2 = "LevelPool";
    // Levels past the list wrap to its start; level 0 is the last key.
    static std::string GetLevelKey(int32_t level);
    static int32_t FirstPopulatedLevelFrom(int32_t level);
    static int32_t FirstMarkedLevelFrom(int32_t level);
    static bool IsPopulatedLevel(int32_t level);
    static bool IsMarkedLevel(int32_t level);
    static NullableText GetBandName(int32_t index);
    static bool IsBandNameEmpty(int32_t index);
    static const OrderedDict<int32_t, float>& FactorByKind();
};

// What the difficulty rating reads of the hero, the reference enemy and the floor.
struct RatingInputs
{
    double A = 0, B = 0, C = 0, D = 0;   // the hero's attack, its float stat 0, virtual stat 0, equipment stat total
    int32_t n = 0;                        // the hero's ability entries
    float t = 0, u = 0;                   // its two equipment sums
    double G = 0, E = 0;                  // the reference enemy's scaled attack and health
    double F = 0;                         // the prototype's float stat 2
    bool boss = false;
};
class BalanceConfig;
class Player;
class Character;

// What the difficulty rating and the size factor read of the hero, the
// reference enemy and a character (characters, prototypes, stat scaling).
class IEncounterFacts
{
public:
    virtual ~IEncounterFacts() = default;
    // The active hero's numbers and those of a reference enemy of the level made
    // with the enemy flag, scaled by the current rules, and the prototype's float stat 2.
    virtual RatingInputs GatherRatingInputs(Player& player, int32_t level, bool boss, const std::string& prototype) = 0;
    virtual bool HasEnemyFlag(const Character& character) = 0;
    // The flag that follows the enemy flag in the character record.
    virtual bool HasFlagAfterEnemy(const Character& character) = 0;
    virtual int32_t GetPrototypeNumber(const Character& character) = 0;
};

// The floor being played, as its rating reads it (gameplay model, prototype registry).
class ICurrentFloorFacts
{
public:
    virtual ~ICurrentFloorFacts() = default;
    virtual bool HasName() = 0;
    virtual int32_t GetLevel() = 0;
    virtual bool HasContent() = 0;
    // The name of the enemy prototype the floor names in the prototype registry.
    virtual std::string GetEnemyPrototype() = 0;
    virtual Player& GetPlayer() = 0;
};

// The gameplay's describers of kinds 19 and 20 (AI texts).
class IKindDescribers
{
public:
    virtual ~IKindDescribers() = default;
    virtual NullableText Describe(int32_t kind, AnyObject subject) = 0;
};

// One kind's presentation in the gameplay operations.
struct KindPresentation
{
    int32_t Kind = 0;
    float Share = 0.6f;
    float Size = 0;
    float Unset[6] = {};
    float Scale = 0;
    bool Visible = true;
    bool Hidden = false;
    bool Emphasised = false;
    int32_t Layer = 0;
};

// What a cast pose reads of a character and its scene view (characters, scene views).
class ICastPoseFacts
{
public:
    virtual ~ICastPoseFacts() = default;
    virtual OrvanEngine::Vector3 GetPosition(const Character& character) = 0;
    // The character transform's TransformVector.
    virtual OrvanEngine::Vector3 TransformVector(const Character& character, const OrvanEngine::Vector3& vector) = 0;
    // The local position of the cast anchor of the character's view; false when the view has none.
    virtual bool TryGetCastAnchorOffset(const Character& character, OrvanEngine::Vector3& offset) = 0;
    // The value of the view's second anchor; false when it has none.
    virtual bool TryGetSecondAnchorValue(const Character& character, float& value) = 0;
};

struct GameplayConstants
{
    // From hardest to easiest.
    static constexpr const char* RatingLabel0 = "rating.deadly";
    static constexpr const char* RatingLabel1 = "rating.hard";
    static constexpr const char* RatingLabel2 = "rating.fair";
    static constexpr const char* RatingLabel3 = "rating.easy";
    // The fixed tuning values the AI, character rules, gameplay operations, HUD
    // and tutorial read, in table order.
    static constexpr bool Flag1 = false;
    static constexpr const char* SceneText1 = "Floor";
    static constexpr const char* SceneText2 = "FloorEnvironment";
    static constexpr float Float1 = 6.0f, Float2 = 0.5f, Float3 = 0.33f, Float4 = 2.0f, Float5 = 0.5f, Float6 = 0.5f;
    static constexpr bool Flag2 = true;
    static constexpr float Float7 = 3.5f;
    static constexpr int32_t Int1 = 7;
    static constexpr float Float8 = 0.13f;
    static constexpr const char* ViewText1 = "CastAnchor";
    static constexpr float Float9 = 12.0f, Float10 = 0.625f;
    static const IntRange& Range1();
    static const IntRange& Range2();
    static constexpr float Float11 = 10.0f, Float12 = 0.3f, Float13 = 0.5f, Float14 = 0.5f, Float15 = 0.5f, Float16 = 5.0f;
    // Set by one character rule and read by another; none at first.
    static OrvanEngine::Ref<OrvanEngine::ScriptObject>& CharacterRef();
    static constexpr float Float17 = 0.5f, Float18 = 9.0f, Float19 = 0.2f, Float20 = 0.1f, Float21 = 0.1f, Float22 = 0.03f;
    static constexpr bool Flag3 = true;
    static constexpr float Float23 = 0.18f;
    static constexpr int32_t Int2 = 4;
    static constexpr float Float24 = 0.9f;
    static constexpr int32_t Int3 = 8;
    static inline float Float25 = 10.0f;   // written by the mode feature logic
    static constexpr float Float26 = 5.0f, Float27 = 0.066666603f, Float28 = 20.0f;
    static const OrderedDict<int32_t, KindPresentation>& PresentationByKind();
    static inline bool Flag4 = false;   // pooled character perks
    static constexpr int32_t Int4 = 5;
    static constexpr float Float29 = 2.25f;
    // The label of a difficulty ratio R: >= 4.5, [2, 4.5), [1.33, 2), below.
    static const char* LabelForRatio(double ratio);
    // R = [(h G - m D n) / (A B P)] / [(C P) / (h E F)] / [(O / (3 I)) / (K / M)] with
    // h = 1.4 for a boss, P = 1 + 0.5 (t 0.02 + u 0.15) (the sum in single
    // precision) and m, I, K, O, M the balance's rating divisor, kind multipliers
    // 1 and 2 and enemy health and attack factors.
    static double RatingRatio(const RatingInputs& in, const BalanceConfig& balance);
    // 0 (easiest) to 3; another label: the argument error.
    static int32_t GetRatingIndex(const NullableText& label);
    // Published by the characters' subsystem; none: the null-reference error.
    static std::shared_ptr<IEncounterFacts>& EncounterFacts();
    // The label of the ratio of the hero against a reference enemy of the level.
    static const char* RateEncounter(Player& player, int32_t level, bool boss, const std::string& prototype);
    // Published by the gameplay model; none: the null-reference error.
    static std::shared_ptr<ICurrentFloorFacts>& CurrentFloorFacts();
    // None for a floor without a name; else the encounter rating of its level,
    // content (as the boss flag) and enemy prototype.
    static const char* RateCurrentFloor();
    // Published by the gameplay (AI texts); none: the null-reference error for kinds 19 and 20.
    static std::shared_ptr<IKindDescribers>& KindDescribers();
    // Kinds 19 and 20: their describer's text for the subject; any other kind: none.
    static NullableText DescribeKind(int32_t kind, AnyObject subject);
    // 1 for a non-enemy or prototypes 24 to 26; else 1.5 (prototype 5) or 1.75, times 1.05 with the following flag.
    static float GetSizeFactor(const Character& character);
    // Published by the characters' subsystem and scene views; none: the null-reference error.
    static std::shared_ptr<ICastPoseFacts>& CastPoseFacts();
    // Where a character's cast starts and aims: origin = position + the flat
    // direction to the target + the transformed (0, 0, -1) + the transformed
    // anchor offset (default (0, 1.5, 1.5)) times the size factor; flatTarget =
    // (x, 1.5, z); anchorValue = the second anchor's value, else 0.
    static constexpr float kCastHeight = 1.5f;
    static void GetCastPose(const Character& character, float x, float y, float z, OrvanEngine::Vector3& origin, OrvanEngine::Vector3& flatTarget,
                            float& anchorValue);
};
} // namespace Game

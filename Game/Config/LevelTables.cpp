/*
 * Answers questions about dungeon levels, rates encounters and supplies presentation values for
 * kinds and characters. Level numbers are unbounded and wrap round a finite list of keys. A rating
 * flows from gathered inputs through a ratio to one of four labels. Facts about characters, floors
 * and kinds come through interfaces held in static slots, which must be filled before the
 * functions that dereference them run.
 */
#include "Game/Config/LevelTables.h"
#include "Game/Config/ConfigTables.h"

#include "Game/Base/Errors.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/GameConfig.h"
#include "Game/Events/GameplaySeams.h"

namespace Game
{
namespace
{
// The seam is read on every call, so a replaced registry takes effect at the next lookup.
IFloorLevels& LevelRegistry() { return Deref(GameplaySeams::FloorLevels()); }
}

std::string LevelTables::GetLevelKey(int32_t level)
{
    const std::vector<std::string>& keys = LevelRegistry().LevelKeys();
    // Levels start at 1 and the keys repeat: with 10 keys, level 1 and level 11 both use index 0,
    // and level 0 uses index 9. The key list must not be empty.
    const int32_t i = Core::MathUtil::PositiveModulo(level - 1, static_cast<int32_t>(keys.size()));
    return ElementAt(const_cast<std::vector<std::string>&>(keys), i);
}

int32_t LevelTables::FirstPopulatedLevelFrom(int32_t level)
{
    IFloorLevels& floors = LevelRegistry();
    // Every level list holds a populated level; a list of none would never end.
    const int32_t limit = level + static_cast<int32_t>(floors.LevelKeys().size());
    // The keys repeat after one pass through the list, so searching further could find nothing
    // new; the inclusive limit merely tests the starting key a second time.
    for (int32_t l = level; l <= limit; ++l)
        if (floors.HasEntries(GetLevelKey(l)))
            return l;
    ThrowInvalidOperation("No dungeon level has entries.");
}

int32_t LevelTables::FirstMarkedLevelFrom(int32_t level)
{
    IFloorLevels& floors = LevelRegistry();
    const int32_t limit = level + static_cast<int32_t>(floors.LevelKeys().size());
    for (int32_t l = level; l <= limit; ++l)
        if (floors.IsMarked(GetLevelKey(l)))
            return l;
    ThrowInvalidOperation("No dungeon level is marked.");
}

// Level 0 counts as populated without asking the registry. The marked check below has no such
// exception, so there level 0 wraps to the last key.
bool LevelTables::IsPopulatedLevel(int32_t level) { return level == 0 || LevelRegistry().HasEntries(GetLevelKey(level)); }
bool LevelTables::IsMarkedLevel(int32_t level) { return LevelRegistry().IsMarked(GetLevelKey(level)); }

NullableText LevelTables::GetBandName(int32_t index)
{
    static const char* const kBands[] = {"band.shallows", "band.halls", "band.depths", "band.abyss"};
    if (index < 0 || index > 3)
        return std::nullopt;
    return std::string(kBands[index]);
}

bool LevelTables::IsBandNameEmpty(int32_t index)
{
    const NullableText name = GetBandName(index);
    return !name || name->empty();
}

const OrderedDict<int32_t, float>& LevelTables::FactorByKind()
{
    // Kinds outside this list have no entry, so a lookup has to allow for a miss.
    static const OrderedDict<int32_t, float> s_Factors{{11, 1.0f}, {12, 0.4f}, {13, 1.0f}, {20, 0.5f}, {21, 0.5f},
                                                       {22, 0.5f}, {41, 1.0f}, {42, 0.75f}, {51, 1.0f}, {52, 1.0f}};
    return s_Factors;
}

const IntRange& GameplayConstants::Range1()
{
    static const IntRange s_Range(3, 5);
    return s_Range;
}
const IntRange& GameplayConstants::Range2()
{
    static const IntRange s_Range(6, 8);
    return s_Range;
}

const char* GameplayConstants::LabelForRatio(double ratio)
{
    // Thresholds are inclusive and tested from the highest down, so their order matters: 4.5 gives
    // RatingLabel0, 2 gives RatingLabel1, 1.5 gives RatingLabel2 and 1.3 gives RatingLabel3.
    if (ratio >= 4.5)
        return RatingLabel0;
    if (ratio >= 2)
        return RatingLabel1;
    if (ratio >= 1.33)
        return RatingLabel2;
    return RatingLabel3;
}

double GameplayConstants::RatingRatio(const RatingInputs& in, const BalanceConfig& b)
{
    const double h = in.boss ? 1.4 : 1.0;
    // With t = 10 and u = 2 this is 0.2 + 0.3 = 0.5, which makes P 1.25.
    const float inner = in.t * 0.02f + in.u * 0.15f;
    const double P = 1 + 0.5 * inner;
    const double m = b.RatingDivisor, I = b.KindMultiplier1, K = b.KindMultiplier2, O = b.EnemyHealthFactor, M = b.EnemyAttackFactor;
    // Take G = 100, D = 10, n = 1, m = 2, A * B = 20, C = 10, E * F = 10, P = 1 and a balance
    // quotient of 1. Without a boss this is (100 - 20) / 20 = 4, divided by 10 / 10, so 4. With a
    // boss h acts in both quotients: 120 / 20 = 6, divided by 10 / 14, gives 8.4. The values used
    // as divisors must not be zero.
    return ((h * in.G - m * in.D * in.n) / (in.A * in.B * P)) / ((in.C * P) / (h * in.E * in.F)) / ((O / (3 * I)) / (K / M));
}

int32_t GameplayConstants::GetRatingIndex(const NullableText& label)
{
    // The index rises with the ratio, so it runs against the digits in the constants' names:
    // RatingLabel3 is 0 and RatingLabel0 is 3. Lookup is by text; a null or unknown label raises.
    static const OrderedDict<std::string, int32_t> s_Index{{RatingLabel3, 0}, {RatingLabel2, 1}, {RatingLabel1, 2}, {RatingLabel0, 3}};
    const int32_t* i = label ? s_Index.TryGet(*label) : nullptr;
    if (!i)
        ThrowArgument("'" + (label ? *label : std::string("null")) + "' is not a difficulty rating label.");
    return *i;
}

std::shared_ptr<IEncounterFacts>& GameplayConstants::EncounterFacts()
{
    static std::shared_ptr<IEncounterFacts> s_Facts;
    return s_Facts;
}

const char* GameplayConstants::RateEncounter(Player& player, int32_t level, bool boss, const std::string& prototype)
{
    RatingInputs in = Deref(EncounterFacts()).GatherRatingInputs(player, level, boss, prototype);
    // The argument decides, whatever the gatherer put in this field.
    in.boss = boss;
    const std::shared_ptr<GameConfig>& config = ConfigProvider::Current().get_Config();
    return LabelForRatio(RatingRatio(in, Deref(config.get()).Balance));
}

std::string ConfigTables::GetCharacterKey(Player& player, int32_t floorNumber, bool floorContent, const std::string& prototype)
{
    // The key returned is the rating label, and floorContent serves as the boss flag.
    return GameplayConstants::RateEncounter(player, floorNumber, floorContent, prototype);
}

float GameplayConstants::GetSizeFactor(const Character& character)
{
    IEncounterFacts& facts = Deref(EncounterFacts());
    const int32_t prototype = facts.GetPrototypeNumber(character);
    // Characters without the enemy flag and prototypes 24 to 26 keep their plain size. For the
    // others the later flag adds 5 percent, so 1.5 becomes 1.575 and 1.75 becomes 1.8375.
    if (!facts.HasEnemyFlag(character) || prototype == 24 || prototype == 25 || prototype == 26)
        return 1.0f;
    float factor = prototype == 5 ? 1.5f : 1.75f;
    if (facts.HasFlagAfterEnemy(character))
        factor *= 1.05f;
    return factor;
}

std::shared_ptr<ICastPoseFacts>& GameplayConstants::CastPoseFacts()
{
    // The slot is never freed, so it can still be reached during static destruction.
    static auto* s_Facts = new std::shared_ptr<ICastPoseFacts>();
    return *s_Facts;
}

void GameplayConstants::GetCastPose(const Character& character, float x, float y, float z, OrvanEngine::Vector3& origin,
                                    OrvanEngine::Vector3& flatTarget, float& anchorValue)
{
    using OrvanEngine::Vector3;
    ICastPoseFacts& facts = Deref(CastPoseFacts());
    const Vector3 p = facts.GetPosition(character);
    Vector3 toTarget = Vector3(x, y, z) - p;
    // Flattening before normalising gives a horizontal direction of full length. It also means the
    // y argument has no influence on any result.
    toTarget.y = 0;
    const Vector3 f = Vector3::Normalize(toTarget);
    Vector3 offset;
    // Without an anchor, a default offset up and along local z is used. It is in local space and
    // is scaled by size like a real one.
    if (!facts.TryGetCastAnchorOffset(character, offset))
        offset = Vector3(0, kCastHeight, kCastHeight);
    offset = offset * GetSizeFactor(character);
    // One unit towards the target and one unit along local -z are added to the position. They
    // cancel when the character's unscaled z axis already points at the target, leaving only the
    // turned offset.
    origin = p + f + facts.TransformVector(character, Vector3(0, 0, -1)) + facts.TransformVector(character, offset);
    flatTarget = Vector3(x, kCastHeight, z);
    float value = 0;
    anchorValue = facts.TryGetSecondAnchorValue(character, value) ? value : 0.0f;
}

OrvanEngine::Ref<OrvanEngine::ScriptObject>& GameplayConstants::CharacterRef()
{
    static auto* s_Ref = new OrvanEngine::Ref<OrvanEngine::ScriptObject>();
    return *s_Ref;
}

const OrderedDict<int32_t, KindPresentation>& GameplayConstants::PresentationByKind()
{
    static const OrderedDict<int32_t, KindPresentation> s_Table = [] {
        OrderedDict<int32_t, KindPresentation> t;
        // Gives every listed kind the same presentation, so the call for 7 to 13 makes seven
        // entries. Kinds 3 and 4 have none.
        auto add = [&t](std::initializer_list<int32_t> kinds, float size, float scale, int32_t layer, bool emphasised) {
            for (int32_t kind : kinds)
            {
                KindPresentation p;
                p.Kind = kind;
                p.Size = size;
                p.Scale = scale;
                p.Layer = layer;
                p.Emphasised = emphasised;
                t.Set(kind, p);
            }
        };
        add({2}, 8, 3, 2, false);
        add({1}, 14, 2, 3, false);
        add({20}, 12, 2, 3, false);
        add({5}, 10, 3, 2, false);
        add({6}, 8, 3, 2, true);
        add({7, 8, 9, 10, 11, 12, 13}, 10, 3, 2, false);
        add({14}, 8, 3, 2, true);
        add({21}, 8, 3, 2, true);
        add({15}, 10, 3, 2, false);
        add({17}, 8, 3, 2, true);
        add({18}, 15, 3, 2, false);
        add({19}, 10, 3, 2, false);
        add({16}, 20, 3, 2, false);
        add({22}, 20, 3, 2, false);
        return t;
    }();
    return s_Table;
}

std::shared_ptr<ICurrentFloorFacts>& GameplayConstants::CurrentFloorFacts()
{
    static auto* s_Facts = new std::shared_ptr<ICurrentFloorFacts>();
    return *s_Facts;
}

const char* GameplayConstants::RateCurrentFloor()
{
    ICurrentFloorFacts& floor = Deref(CurrentFloorFacts());
    // A floor without a name yields a null pointer, which callers must test before making a string
    // of it.
    if (!floor.HasName())
        return nullptr;
    return RateEncounter(floor.GetPlayer(), floor.GetLevel(), floor.HasContent(), floor.GetEnemyPrototype());
}

std::shared_ptr<IKindDescribers>& GameplayConstants::KindDescribers()
{
    static auto* s_Describers = new std::shared_ptr<IKindDescribers>();
    return *s_Describers;
}

NullableText GameplayConstants::DescribeKind(int32_t kind, AnyObject subject)
{
    // Other kinds are answered before the describers are dereferenced, so that slot need only be
    // filled for 19 and 20.
    if (kind != 19 && kind != 20)
        return std::nullopt;
    return Deref(KindDescribers()).Describe(kind, subject);
}
} // namespace Game

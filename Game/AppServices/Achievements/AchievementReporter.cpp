/*
 * Reads the achievement table from its JSON resource and passes to the game service those
 * achievements the loaded player has reached. CheckAll drives the work: it finds the player, drops
 * the reported keys if that player has changed, then walks the table, measuring each unreported
 * row with Progress and handing the reached ones to Report. The table, the highest level and the
 * reported keys live in function-local statics shared by these calls. No lock guards them, so
 * calls must not overlap across threads.
 */
#include "Game/AppServices/Achievements/AchievementReporter.h"

#include <algorithm>
#include <optional>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Json.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/GameCenterService.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/Resources.h"

namespace Game::App
{
namespace achievement_detail
{
struct AchievementRow
{
    std::string key;
    std::string platformId;
    std::string measure;
    int64_t target = 0;
    static void Describe(JsonFields<AchievementRow>& f)
    {
        f("key", &AchievementRow::key)("platformId", &AchievementRow::platformId)("measure", &AchievementRow::measure)("target", &AchievementRow::target);
    }
};
struct AchievementFile
{
    int64_t highestLevel = 1;
    std::vector<AchievementRow> achievements;
    static void Describe(JsonFields<AchievementFile>& f)
    {
        f("highestLevel", &AchievementFile::highestLevel)("achievements", &AchievementFile::achievements);
    }
};
// An empty optional means not read yet, while one holding an empty vector means the read was made
// and gave no rows. Current depends on that difference to load only once.
std::optional<std::vector<AchievementDefinition>>& Table()
{
    static std::optional<std::vector<AchievementDefinition>> table;
    return table;
}
int32_t& HighestLevel()
{
    static int32_t level = 1;
    return level;
}
} // namespace achievement_detail

// These names must match the ones Measured compares against. A name added only here would pass
// Parse but measure 0, so its achievement would never be reached; the error text in Parse spells
// the names out as well.
const std::vector<std::string>& AchievementTable::Measures()
{
    static const std::vector<std::string> measures = {"floor", "level", "kills", "defeats"};
    return measures;
}

std::vector<AchievementDefinition> AchievementTable::Parse(std::string_view text, const std::string& source, int32_t* highestLevel)
{
    using achievement_detail::AchievementFile;
    AchievementFile file;
    try
    {
        file = JsonRead<AchievementFile>(text, false);
    }
    catch (const std::exception& e)
    {
        ThrowFormat(source + ": " + e.what());
    }
    // The range is tested while the number still has 64 bits, since the cast below would cut
    // 4294967297 to 1 and let it through.
    if (file.highestLevel < 1 || file.highestLevel > kMaxLevel)
        ThrowFormat(source + ": field highestLevel: " + std::to_string(file.highestLevel) + " is not 1 to " + std::to_string(kMaxLevel));
    if (highestLevel)
        *highestLevel = static_cast<int32_t>(file.highestLevel);
    std::vector<AchievementDefinition> table;
    std::set<std::string> keys;
    for (size_t i = 0; i < file.achievements.size(); ++i)
    {
        const auto& row = file.achievements[i];
        const std::string at = source + ": achievement " + std::to_string(i + 1) + ", field ";
        if (row.key.empty())
            ThrowFormat(at + "key: empty");
        // Keys must be unique because the reported set holds keys alone: once one of two equal
        // rows was reported, the other would count as done too.
        if (!keys.insert(row.key).second)
            ThrowFormat(at + "key: " + row.key + " is listed twice");
        if (std::find(Measures().begin(), Measures().end(), row.measure) == Measures().end())
            ThrowFormat(at + "measure: " + row.measure + " is not floor, level, kills or defeats");
        if (row.target < 1)
            ThrowFormat(at + "target: " + std::to_string(row.target) + " is below 1");
        table.push_back(AchievementDefinition{row.key, row.platformId, row.measure, row.target});
    }
    return table;
}

const std::vector<AchievementDefinition>& AchievementTable::Current()
{
    std::optional<std::vector<AchievementDefinition>>& table = achievement_detail::Table();
    if (!table)
    {
        // The table is made present, though empty, before loading, so a missing or bad resource is
        // logged once and not read again at each check. Clear allows a new read.
        table.emplace();
        const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(kResourcePath);
        if (!asset)
            LogError(std::string("Achievements: the table is missing: ") + kResourcePath);
        else
            try
            {
                *table = Parse(ToUTF8(asset->get_text()), kResourcePath, &achievement_detail::HighestLevel());
            }
            catch (const std::exception& e)
            {
                LogError(std::string("Achievements: ") + e.what());
            }
    }
    return *table;
}

int32_t AchievementTable::HighestLevel()
{
    // Called for its side effect: the first call loads the table, and Parse writes the level
    // through the pointer it is given.
    Current();
    return achievement_detail::HighestLevel();
}

// Filling the optional, even with no rows, keeps Current from reading the resource. The level is
// brought into range, so 0 becomes 1 and 250 becomes 100; the reported keys are left alone.
void AchievementTable::SetForTesting(std::vector<AchievementDefinition> table, int32_t highestLevel)
{
    achievement_detail::Table() = std::move(table);
    achievement_detail::HighestLevel() = std::clamp(highestLevel, 1, kMaxLevel);
}

void AchievementTable::Clear()
{
    achievement_detail::Table().reset();
    achievement_detail::HighestLevel() = 1;
}

std::set<std::string>& AchievementReporter::Reported()
{
    static std::set<std::string> reported;
    return reported;
}

namespace
{
// The player the reported keys are for: a weak hold, so a player loaded at the old one's
// address after it went is still another player.
std::weak_ptr<const Player>& ReportedFor()
{
    static std::weak_ptr<const Player> player;
    return player;
}
} // namespace

// With a target of 50, 49 kills give 0.98 and 50 give 1.0, the point at which CheckAll reports;
// values past the target go above 1. The test on Target covers definitions that did not pass
// through Parse.
double AchievementReporter::Progress(const Player& player, const AchievementDefinition& definition)
{
    const int64_t value = Measured(player, definition.Measure);
    return definition.Target > 0 ? static_cast<double>(value) / static_cast<double>(definition.Target) : 0.0;
}

int64_t AchievementReporter::Measured(const Player& player, const std::string& measure)
{
    if (measure == "floor")
        return player.GetFloorNumber(true);
    if (measure == "level")
        return player.level;
    if (measure == "kills")
        return player.killCount;
    if (measure == "defeats")
        return player.levelRecord.DefeatCount;
    return 0;
}

void AchievementReporter::CheckAll()
{
    const Core::IAppBootstrap* bootstrap = Core::ServiceRegistry::get_AppBootstrap();
    if (bootstrap == nullptr || bootstrap->get_SkipServiceCalls())
        return;
    auto* model = dynamic_cast<GameModel*>(Game::ServiceRegistry::get_Game());
    // Holding a shared pointer keeps the player alive through the whole walk, even if the model
    // switches to another one meanwhile.
    const std::shared_ptr<const Player> player = model ? model->player : nullptr;
    if (player == nullptr)
        return;
    const std::weak_ptr<const Player>& reportedFor = ReportedFor();
    // Two pointers have the same owner only when neither orders before the other, a comparison
    // that still works after the old player is gone. On the first check the weak pointer is empty
    // and differs from the live player, so the player is recorded here too.
    if (reportedFor.owner_before(player) || player.owner_before(reportedFor))
    {
        Reported().clear();
        ReportedFor() = player;
    }
    for (const AchievementDefinition& definition : AchievementTable::Current())
        if (!Reported().count(definition.Key) && Progress(*player, definition) >= 1.0)
            Report(definition);
}

bool AchievementReporter::Report(const AchievementDefinition& definition)
{
    if (Reported().count(definition.Key))
        return true;
    Core::IGameCenterService* service = Core::ServiceRegistry::get_GameCenter();
    if (service == nullptr)
        return false;
    const std::string id = definition.PlatformId.empty() ? definition.Key : definition.PlatformId;
    if (!service->ReportAchievementProgress(id, 1.0))
    {
        Log("Achievements: the service did not take " + definition.Key + "; it is tried again at the next check");
        return false;
    }
    Log("Achievements: " + definition.Key + " reported as " + id);
    // The key is recorded only after the service took the report, so a refusal leaves it open. Its
    // absence was tested on entry, so the insert yields true.
    return Reported().insert(definition.Key).second;
}
} // namespace Game::App

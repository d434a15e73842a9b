/*
 * Loads, validates and holds the current game configuration. At start a stored copy is considered
 * first, in live or staging mode, and the built-in copy then takes over if it is newer or nothing
 * else was usable. Both must pass the same checks. The current pointer changes only through
 * SetConfig, which also republishes the balance section and announces the change.
 */
#include "Game/Config/GameConfig.h"

#include "Game/Generic/TextValueParser.h"

#include <ctime>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/ConfigValidation.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Generic/JsonHelper.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Utilities/Storage/FileStore.h"
#include "ScriptApi/Resources.h"

namespace Game
{
std::string GameConfig::BuiltInPath() { return ReplaceAll(kPathPattern, "{0}", std::to_string(AppSettings::ConfigVersion)); }

JsonValue GameConfig::GetSetting(const std::string& key) const
{
    const JsonValue* value = Values.TryGet(key);
    return value ? TextValueParser::ParseSetting(*value) : JsonValue();
}

GameConfig GameConfig::Load()
{
    const std::string path = BuiltInPath();
    const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = SoftCast<OrvanEngine::TextAsset>(ResourceUtil::LoadAny(path));
    if (!asset)
        ThrowNullReference("The built-in game configuration '" + path + "' is not a resource of this build.");
    const OrvanEngine::Ref<OrvanEngine::Array<uint8_t>> bytes = asset->get_bytes();
    // The length is passed explicitly, so the bytes need no terminating zero; a null array becomes
    // an empty text for the parser to judge.
    const std::string text = bytes.IsNullReference() ? std::string()
                                                     : std::string(reinterpret_cast<const char*>(bytes->begin()), static_cast<size_t>(bytes->Length()));
    return JsonHelper::Deserialize<GameConfig>(text, true);
}

ConfigProvider& ConfigProvider::Current()
{
    // Allocated once and never deleted, so the provider stays usable while other statics are
    // destroyed at exit.
    static ConfigProvider* s_Provider = new ConfigProvider();
    return *s_Provider;
}

void ConfigProvider::SetConfig(std::shared_ptr<GameConfig> config)
{
    // Configuration and balance are both replaced before the event, so handlers see the new state.
    // The balance pointer aims at a member but shares ownership of the whole configuration, so a
    // reader holding it keeps the old document alive after a replacement.
    m_Config = std::move(config);
    // The event-side readers see the same balance section.
    GameplaySeams::Balance() = m_Config ? std::shared_ptr<IBalanceConfig>(m_Config, &m_Config->Balance) : nullptr;
    // Without a hub the change goes unannounced. Reset comes through here too, so handlers may
    // find no current configuration.
    if (const std::shared_ptr<App::AppEventHub>& hub = App::ServiceRegistry::Events())
        hub->RaiseConfigReplaced();
}

namespace
{
// The checks a copy passes before it is made current: a degenerate balance
// (a level price of 0, say) would break the game at its first kill.
std::string ConfigProblems(const GameConfig& config)
{
    // Two problems "a" and "b" become "a; b"; an empty result means the copy passed, which is what
    // the callers test.
    std::string joined;
    for (const std::string& problem : ConfigValidation::CheckCopy(config))
        joined += (joined.empty() ? "" : "; ") + problem;
    return joined;
}
} // namespace

void ConfigProvider::LoadStartupConfig()
{
    if (m_Config)
        return;
    if (AppSettings::IsLive || AppSettings::get_IsStaging())
    {
        // A copy that cannot be read or parsed is only noted, whereas one that parses but fails
        // the checks is logged as an error. Either way the built-in copy is considered next.
        try
        {
            auto stored = std::make_shared<GameConfig>(JsonHelper::Deserialize<GameConfig>(FileStore::ReadText(kStoredCopyName), true));
            const std::string problems = ConfigProblems(*stored);
            if (problems.empty())
            {
                SetConfig(stored);
                Log("Game configuration: the stored copy, version " + std::to_string(m_Config->Version));
            }
            else
                LogError("Game configuration: the stored copy, version " + std::to_string(stored->Version) + ", is refused: " + problems);
        }
        catch (const std::exception& e)
        {
            Log(std::string("Game configuration: no usable stored copy (") + e.what() + ")");
        }
    }
    std::shared_ptr<GameConfig> builtIn;
    try
    {
        builtIn = std::make_shared<GameConfig>(GameConfig::Load());
        const std::string problems = ConfigProblems(*builtIn);
        if (!problems.empty())
        {
            LogError("Game configuration: the built-in copy, version " + std::to_string(builtIn->Version) + ", is refused: " + problems);
            // Dropping the pointer lets the code below treat a refused copy like an unreadable
            // one.
            builtIn = nullptr;
        }
    }
    catch (const std::exception& e)
    {
        LogError(std::string("Game configuration: the built-in copy could not be read: ") + e.what());
    }
    // A stored copy made current above is enough to carry on without a built-in one.
    if (!builtIn)
    {
        // The members' own defaults are no configuration to play with.
        if (!m_Config)
            ThrowInvalidOperation("Game configuration: no copy can be used, so the game cannot start");
        return;
    }
    // Only a strictly newer built-in copy replaces the stored one: stored 4 gives way to built-in
    // 5, but stored 5 stays.
    if (!m_Config || m_Config->Version < builtIn->Version)
    {
        SetConfig(builtIn);
        if (SaveStoredCopy())
            Log("Game configuration: the built-in copy, version " + std::to_string(m_Config->Version) + ", made current and stored");
        else
            LogError("Game configuration: the built-in copy, version " + std::to_string(m_Config->Version) +
                     ", is current but the stored copy could not be written");
    }
}

bool ConfigProvider::SaveStoredCopy()
{
    // A configuration must be current. It is stamped in place, so SavedAt changes in memory even
    // if the write fails.
    GameConfig& config = Deref(m_Config.get());
    const std::shared_ptr<IAppServices>& clock = GameplaySeams::AppServices();
    // The system clock stands in while no app services are set.
    config.SavedAt = clock ? clock->GetUnixTime() : static_cast<int64_t>(std::time(nullptr));
    return FileStore::WriteText(JsonHelper::Serialize(config), kStoredCopyName, AppSettings::EncryptLocalFiles, true);
}
} // namespace Game

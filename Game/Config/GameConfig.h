#pragma once
// The game's versioned tuning document (balance and area layouts), the
// built-in copy under the resources and the stored copy in the local files,
// and the provider that chooses between them at start.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Base/Json.h"
#include "Game/Config/AreaLayouts.h"
#include "Game/Config/BalanceConfig.h"

namespace Game
{
struct GameConfig
{
    int32_t Version = 0;
    std::string Label = "Orvan tuning";
    // Kept through reading and writing; nothing reads it.
    std::string Notes;
    BalanceConfig Balance;
    AreaLayouts Layouts;
    int64_t SavedAt = 0;
    // Free settings the server may send with a configuration, kept as they came
    // (texts mostly); read typed through GetSetting.
    OrderedDict<std::string, JsonValue> Values;
    static void Describe(JsonFields<GameConfig>& f)
    {
        f("Version", &GameConfig::Version)("Label", &GameConfig::Label)("Notes", &GameConfig::Notes)("Balance", &GameConfig::Balance)(
            "AreaLayouts", &GameConfig::Layouts)("SavedAt", &GameConfig::SavedAt)("Values", &GameConfig::Values);
    }
    // The value under the key as a number, a bool or as it came (TextValueParser::ParseSetting); none when absent.
    JsonValue GetSetting(const std::string& key) const;

    // "Config/GameConfig{0}" with the configuration version.
    static constexpr const char* kPathPattern = "Config/GameConfig{0}";
    static std::string BuiltInPath();
    // Reads and parses the built-in resource every call (missing: the null-reference error).
    static GameConfig Load();
};

// Holds the current configuration until the app services' provider takes over.
class ConfigProvider
{
public:
    static constexpr const char* kStoredCopyName = "GameConfig.json";
    static ConfigProvider& Current();

    const std::shared_ptr<GameConfig>& get_Config() const { return m_Config; }
    void SetConfig(std::shared_ptr<GameConfig> config);
    // The start-up choice between the stored and the built-in copy (nothing when one is current).
    void LoadStartupConfig();
    // SavedAt to the clock's time, then written under the stored-copy name.
    bool SaveStoredCopy();
    // Back to none (tests, a wipe).
    void Reset() { SetConfig(nullptr); }

private:
    std::shared_ptr<GameConfig> m_Config;
};
} // namespace Game

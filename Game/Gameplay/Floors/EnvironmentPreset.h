#pragma once
// A floor's named look: the directional light's colour, intensity and angles,
// the background and prop colours and a few numbers. Presets are JSON text
// assets under one resources folder, read once by the gameplay set-up; floors
// name theirs, and code that changes values works on a copy.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Base/OrderedDict.h"
#include "ScriptApi/Color.h"
#include "Game/Generic/JsonHelper.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
// A light of the loaded scenes as the presets reach it. The engine has no
// light component on the script side yet; its owner publishes the scene's
// lights here (none published: no lights).
class IPresetLight
{
public:
    virtual ~IPresetLight() = default;
    virtual std::string GetName() = 0;
    virtual bool IsDirectional() = 0;
    // Activates the object, enables the light, sets colour and intensity, and
    // places it at the world position with the world rotation of the angles (degrees).
    virtual void Apply(const OrvanEngine::Color& colour, float intensity, const OrvanEngine::Vector3& position, const OrvanEngine::Vector3& eulerAngles) = 0;
};
class IPresetLights
{
public:
    virtual ~IPresetLights() = default;
    // In the engine's order.
    virtual std::vector<std::shared_ptr<IPresetLight>> FindAll() = 0;
    static std::shared_ptr<IPresetLights>& Current();
};

class EnvironmentPreset
{
public:
    std::string Name;
    OrvanEngine::Color ColorA{0, 0, 0, 1};
    OrvanEngine::Color LightColor{1, 1, 1, 1};
    float LightIntensity = 0;
    float LightPitch = 45;
    float LightYaw = -30;
    OrvanEngine::Color ColorC{28 / 255.0f, 172 / 255.0f, 155 / 255.0f, 1};
    OrvanEngine::Color BackgroundColor{30 / 255.0f, 88 / 255.0f, 86 / 255.0f, 1};
    OrvanEngine::Color ColorE{240 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1};
    float NumberA = 2.5f, NumberB = 13, NumberC = 12, NumberD = 28;
    float NumberE = 1;
    std::vector<OrvanEngine::Color> PropTintColors = std::vector<OrvanEngine::Color>(3, OrvanEngine::Color{1, 144 / 255.0f, 0, 1});
    float PropIntensity = 1;
    float NumberG = 0;
    OrvanEngine::Color ColorF{1, 1, 1, 1};

    EnvironmentPreset() = default;
    // The defaults, then every field of the source (a missing one: the null-reference error).
    explicit EnvironmentPreset(const EnvironmentPreset* source) { CopyFrom(source); }
    void CopyFrom(const EnvironmentPreset* source);

    // The first directional light of the loaded scenes whose name does not
    // start with kSkippedLightPrefix takes the colour, intensity and angles
    // (none: the argument-out-of-range error).
    static constexpr const char* kSkippedLightPrefix = "Preview";
    void ApplyToLight() const;

    static void Describe(JsonFields<EnvironmentPreset>& f);
};
using EnvironmentPresetRef = std::shared_ptr<EnvironmentPreset>;

class EnvironmentPresetRegistry
{
public:
    static constexpr const char* kFolder = "Environments";

    // Every text asset of the folder, by asset name (two of one name: the argument error).
    static std::shared_ptr<EnvironmentPresetRegistry> Load();
    void Add(const std::string& name, EnvironmentPresetRef preset);
    // None for an unregistered name; a missing name is the argument error.
    EnvironmentPresetRef TryGet(const std::optional<std::string>& name) const;
    int32_t Count() const { return m_Presets.Count(); }

private:
    OrderedDict<std::string, EnvironmentPresetRef> m_Presets;
};
} // namespace Game

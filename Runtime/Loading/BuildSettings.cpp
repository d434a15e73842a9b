/*
 * Serializes the build's settings and answers lookups on them by scene name, scene index, class id
 * or script key. Transfer fills the stored fields, then AwakeAfterLoad derives levelNames from the
 * scene list, so level names are right only after that step. Failed lookups give a neutral value
 * (-1, an empty string or a default hash) and never an error.
 */
#include "Runtime/Loading/BuildSettings.h"

#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// Folds only A to Z, so the result does not depend on the locale; bytes outside that range must
// match exactly.
bool EqualsIgnoringAsciiCase(const core::string& a, const core::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

core::string WithoutExtension(const core::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // The dot counts only when it follows the last slash: "a/b.x" becomes "a/b", but "a.b/c" keeps
    // its full text because that dot belongs to a folder.
    if (dot != core::string::npos && (slash == core::string::npos || dot > slash))
        return path.substr(0, dot);
    return path;
}
} // namespace

BuildSettings& GetBuildSettings()
{
    return *static_cast<BuildSettings*>(GetManager(kBuildSettings));
}

BuildSettings* GetBuildSettingsIfExists()
{
    return static_cast<BuildSettings*>(GetManagerIfExists(kBuildSettings));
}

void BuildSettings::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // Resized to match scenes, so an index from FindSceneIndex is also valid here. Scene 0 gets
    // "level0", scene 1 "level1".
    levelNames.resize(scenes.size());
    for (size_t i = 0; i < scenes.size(); ++i)
        levelNames[i] = FormatString("level%d", int(i)).c_str();
}

int32_t BuildSettings::FindSceneIndex(const core::string& name) const
{
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        // For "Assets/Maps/Intro.scene" the stem is "Assets/Maps/Intro", bare is "Intro" and
        // shortPath is "Maps/Intro". The full stem itself is not compared. Where two scenes share
        // a bare name, the lower index wins.
        const core::string stem = WithoutExtension(scenes[i]);
        const size_t slash = stem.rfind('/');
        const core::string bare = slash == core::string::npos ? stem : stem.substr(slash + 1);
        const size_t first = stem.find('/');
        const core::string shortPath = first == core::string::npos ? core::string() : stem.substr(first + 1);
        if (EqualsIgnoringAsciiCase(name, bare) || EqualsIgnoringAsciiCase(name, shortPath))
            return int32_t(i);
    }
    return -1;
}

core::string BuildSettings::GetLevelName(int32_t index) const
{
    if (index < 0 || size_t(index) >= levelNames.size())
        return core::string();
    return levelNames[index];
}

Hash128 BuildSettings::GetClassHash(int32_t classID) const
{
    auto it = runtimeClassHashes.find(classID);
    // An unknown class gives a default Hash128, which a caller cannot tell from a stored default
    // value.
    return it == runtimeClassHashes.end() ? Hash128() : it->second.value;
}

Hash128 BuildSettings::GetScriptHash(const Hash128& key) const
{
    SettingsHash128 k;
    k.value = key;
    auto it = scriptHashes.find(k);
    return it == scriptHashes.end() ? Hash128() : it->second.value;
}

template <class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(scenes, "scenes");
    transfer.Transfer(preloadedPlugins, "preloadedPlugins");
    transfer.Transfer(enabledVRDevices, "enabledVRDevices");
    // Element i is stored as field i + 4, so element 0 is "reservedFlag4" and element 5 is
    // "reservedFlag9".
    transfer.Transfer(reservedFlags[0], "reservedFlag4");
    transfer.Transfer(reservedFlags[1], "reservedFlag5");
    transfer.Transfer(reservedFlags[2], "reservedFlag6");
    transfer.Transfer(reservedFlags[3], "reservedFlag7");
    transfer.Transfer(reservedFlags[4], "reservedFlag8");
    transfer.Transfer(reservedFlags[5], "reservedFlag9");
    transfer.Transfer(hasShadows, "hasShadows");
    transfer.Transfer(hasSoftShadows, "hasSoftShadows");
    transfer.Transfer(hasLocalLightShadows, "hasLocalLightShadows");
    transfer.Transfer(reservedFlag13, "reservedFlag13");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(hasClusterRendering, "hasClusterRendering");
    // Closes the run of fourteen bools, so that the string after it starts on an aligned position
    // in the stream.
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(reservedText, "reservedText");
    transfer.Transfer(runtimeClassHashes, "runtimeClassHashes");
    transfer.Transfer(scriptHashes, "scriptHashes");
    transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs");
}

ORVAN_IMPLEMENT_SERIALIZE(BuildSettings)

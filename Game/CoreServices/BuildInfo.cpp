/*
 * Reads the build information resource once, at construction, and composes the version label from
 * its revision and the app settings. The label goes through GetShortRevision and GetRevision only
 * after checking that the revision is there and is text, because those two raise errors otherwise.
 */
#include "Game/CoreServices/BuildInfo.h"

#include <exception>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Config/AppSettings.h"
#include "Game/Generic/JsonHelper.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/Resources.h"

namespace Game::Core
{
BuildInfo::BuildInfo()
{
    OrvanEngine::Ref<OrvanEngine::TextAsset> text = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(kResourcePath);
    if (!text)
    {
        LogError(std::string("Build information: the resource \"") + kResourcePath + "\" is missing; the version shows no revision");
        return;
    }
    try
    {
        m_Values = JsonHelper::Deserialize<OrderedDict<std::string, JsonValue>>(text->get_text()->ToUTF8());
    }
    catch (const std::exception& e)
    {
        // Leaves a defined empty state, so the label falls back to the unknown revision.
        m_Values = {};
        LogError(std::string("Build information: the resource \"") + kResourcePath + "\" is not a JSON object of values (" + e.what() +
                 "); the version shows no revision");
    }
}

std::string BuildInfo::GetRevision() const { return m_Values.Get(kRevisionKey).AsString(); }

// Revision "3f9c2ab17d" gives "r3f9c2ab1".
std::string BuildInfo::GetShortRevision() const { return kRevisionPrefix + Utf16Left(GetRevision(), 8); }

std::string BuildInfo::GetEnvironmentName() { return AppSettings::IsLive ? "live" : "development"; }

std::string BuildInfo::GetVersionText() const
{
    // TryGet gives null for a missing key instead of raising an error. With version name "2.3" and
    // revision "3f9c2ab17d", a live build shows "v2.3 / r3f9c2ab1" and others "v2.3 / r3f9c2ab1 /
    // test".
    const JsonValue* revision = m_Values.TryGet(kRevisionKey);
    const std::string shortRevision = revision && revision->IsString() ? GetShortRevision() : std::string(kRevisionPrefix) + kUnknownRevision;
    std::string text = kVersionPrefix + AppSettings::VersionName + kSeparator + shortRevision;
    if (!AppSettings::IsLive)
        text += std::string(kSeparator) + kTestSuffix;
    return text;
}
} // namespace Game::Core

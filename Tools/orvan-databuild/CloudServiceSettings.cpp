/*
 * Reads optional cloud, message-host and live/testing settings from JSON below the assets folder
 * and appends the text values as key and value pairs to a list the caller owns.
 * ReadCloudServiceSettings maps its file's members through one table, which also picks the check
 * each value must pass; ReadAppServiceInfo takes two hosts from one file and a flag from another.
 * A file that cannot be opened counts as absent and is no failure. Entries are appended as they
 * are accepted, so after a false return the list may already hold some of them.
 */
#include "Tools/orvan-databuild/CloudServiceSettings.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <fstream>
#include <sstream>

namespace databuild
{
namespace
{
struct CloudSettingField
{
    const char* field;
    const char* infoKey;
    bool isHost;   // else the 28-character check-field salt
};
const CloudSettingField kCloudSettingFields[] = {
    {"statisticsHost", "OrvanStatisticsHost", true},
    {"statisticsSalt", "OrvanStatisticsSalt", false},
    {"eventsHost", "OrvanEventsHost", true},
    {"configUrl", "OrvanConfigUrl", true},
};

bool CloudHostUsable(const std::string& host)
{
    // A plain-HTTP origin: scheme, host and optional port, nothing after it but slashes.
    const std::string scheme = "http://";
    if (host.compare(0, scheme.size(), scheme) != 0 || host.size() == scheme.size())
        return false;
    for (size_t i = scheme.size(); i < host.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(host[i]);
        if (c <= 32 || c > 126 || c == '?' || c == '#' || c == '&' || c == '"' || c == '\\')
            return false;
    }
    return true;
}

bool CloudSaltUsable(const std::string& salt)
{
    // Counts bytes, which equal characters here because the loop below admits only 33 to 126; a
    // space, 32, is refused.
    if (salt.size() != 28)
        return false;
    for (char ch : salt)
        if (static_cast<unsigned char>(ch) < 33 || static_cast<unsigned char>(ch) > 126)
            return false;
    return true;
}
} // namespace

bool ReadCloudServiceSettings(const std::string& assetsFolder, InfoEntries& entries, std::string& error)
{
    const std::string path = assetsFolder + "/ProjectSettings/CloudServices.json";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return true;
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    if (doc.HasParseError() || !doc.IsObject())
    {
        error = path + ": expected a JSON object";
        return false;
    }
    for (rapidjson::SizeType i = 0; i < doc.MemberCount(); ++i)
    {
        const auto& member = *(doc.MemberBegin() + static_cast<std::ptrdiff_t>(i));
        const std::string name = member.name.GetString();
        const CloudSettingField* field = nullptr;
        for (const CloudSettingField& f : kCloudSettingFields)
            if (name == f.field)
                field = &f;
        if (!field)
            continue;   // members another part of the build reads
        if (!member.value.IsString())
        {
            error = path + ": field " + name + ": expected a string";
            return false;
        }
        const std::string value = member.value.GetString();
        // An empty value skips both checks and is still written as an entry.
        if (!value.empty() && field->isHost && !CloudHostUsable(value))
        {
            error = path + ": field " + name + ": expected an http:// address without a path's query";
            return false;
        }
        if (!value.empty() && !field->isHost && !CloudSaltUsable(value))
        {
            error = path + ": field " + name + ": expected 28 printable ASCII characters";
            return false;
        }
        entries.emplace_back(field->infoKey, value);
    }
    return true;
}

namespace
{
// Three outcomes: no file gives true with present false and doc untouched; a JSON object gives
// true with present true; anything else in the file gives false with present true. A caller must
// therefore test both before reading doc.
bool ReadJsonFile(const std::string& path, rapidjson::Document& doc, bool& present)
{
    std::ifstream in(path, std::ios::binary);
    present = static_cast<bool>(in);
    if (!present)
        return true;
    std::stringstream text;
    text << in.rdbuf();
    doc.Parse(text.str().c_str());
    return !doc.HasParseError() && doc.IsObject();
}
} // namespace

bool ReadAppServiceInfo(const std::string& assetsFolder, InfoEntries& entries, std::optional<bool>& isLive, std::string& error)
{
    rapidjson::Document settings;
    bool present = false;
    // The game-data checks have refused a bad settings file already; here only its hosts are taken.
    if (ReadJsonFile(assetsFolder + "/Resources/Config/ServiceSettings.json", settings, present) && present)
    {
        const auto hosts = settings.FindMember("MessageHosts");
        if (hosts != settings.MemberEnd() && hosts->value.IsArray() && !hosts->value.Empty())
        {
            const rapidjson::Value& live = hosts->value[0];
            // With one host listed it serves as both live and testing: ["a"] gives a and a, ["a",
            // "b"] gives a and b.
            const rapidjson::Value& testing = hosts->value[hosts->value.Size() > 1 ? 1 : 0];
            if (live.IsString() && testing.IsString())
            {
                entries.emplace_back("OrvanMessageLiveHost", live.GetString());
                entries.emplace_back("OrvanMessageTestHost", testing.GetString());
            }
        }
    }
    const std::string path = assetsFolder + "/ProjectSettings/AppServices.json";
    rapidjson::Document project;
    if (!ReadJsonFile(path, project, present))
    {
        error = path + ": expected a JSON object";
        return false;
    }
    if (!present)
        return true;
    const auto live = project.FindMember("isLive");
    if (live == project.MemberEnd())
        return true;
    if (!live->value.IsBool())
    {
        error = path + ": field isLive: expected true or false";
        return false;
    }
    isLive = live->value.GetBool();
    return true;
}
} // namespace databuild

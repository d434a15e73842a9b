/*
 * Reads and checks the network settings of a build description: GUID text becomes four 32-bit
 * words, the send rate is tested, and the prefab list becomes a map from GUID to object reference.
 * The first bad entry ends the read with an error naming its place in the list.
 */
#include "Tools/orvan-databuild/NetworkSettings.h"

#include <cmath>

#include "Runtime/Objects/GameObject/GameObject.h"

namespace databuild
{
namespace
{
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

const std::string kField = "field NetworkManager.m_AssetToPrefab";
} // namespace

bool ParseGUIDText(const std::string& text, SettingsGUID& guid)
{
    if (text.size() != 32)
        return false;
    SettingsGUID g;
    for (int w = 0; w < 4; ++w)
        for (int d = 0; d < 8; ++d)
        {
            const int v = HexDigit(text[size_t(w * 8 + d)]);
            if (v < 0)
                return false;
            // The first digit of a group of eight lands in the lowest four bits: "10000000" gives
            // the word 1, and "01000000" gives 16.
            g.data[w] |= uint32_t(v) << (4 * d);
        }
    // Assigned only once the whole text has parsed, so a refused text leaves the caller's GUID as
    // it was.
    guid = g;
    return true;
}

bool CheckNetworkSendRate(const std::string& file, const NetworkManager& manager, std::string& error)
{
    const float rate = manager.GetSendRate();
    if (std::isfinite(rate) && rate > 0.0f)
        return true;
    error = file + ": field NetworkManager.m_Sendrate: " + std::to_string(rate) + " is not a positive number of passes a second";
    return false;
}

bool ReadNetworkPrefabs(const std::string& file, const rapidjson::Value& fields, const PrefabLookup& findPrefab, NetworkManager::AssetToPrefab& out,
                        std::string& error)
{
    // Cleared first, so an absent field gives an empty map. After a failure the map may hold the
    // entries read before the bad one.
    out.clear();
    if (!fields.IsObject() || !fields.HasMember("m_AssetToPrefab"))
        return true;
    const rapidjson::Value& list = fields["m_AssetToPrefab"];
    if (!list.IsArray())
    {
        error = file + ": " + kField + ": expected an array of {\"first\": GUID, \"second\": prefab}";
        return false;
    }
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i)
    {
        const std::string at = file + ": " + kField + "[" + std::to_string(i) + "]";
        const rapidjson::Value& e = list[i];
        if (!e.IsObject() || !e.HasMember("first") || !e.HasMember("second") || !e["first"].IsString() || !e["second"].IsString())
        {
            error = at + ": expected {\"first\": GUID, \"second\": prefab}";
            return false;
        }
        // Built with the stored length, so a zero character inside the text counts towards the 32
        // and is refused as a digit.
        const std::string text(e["first"].GetString(), e["first"].GetStringLength());
        SettingsGUID guid;
        if (!ParseGUIDText(text, guid))
        {
            error = at + ".first: \"" + text + "\" is not a GUID of 32 hex digits";
            return false;
        }
        const std::string path(e["second"].GetString(), e["second"].GetStringLength());
        InstanceID id = 0;
        if (!findPrefab(path, id))
        {
            error = at + ".second: \"" + path + "\" is not a prefab of the build";
            return false;
        }
        out.emplace(guid, PPtr<GameObject>::FromInstanceID(id));
    }
    return true;
}
} // namespace databuild

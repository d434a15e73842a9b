#include "Platform/SocialKit/SocialKit.h"

#include <cstdio>

namespace pal
{
SocialKit& SocialKit::Shared()
{
    static SocialKit kit;
    return kit;
}

void SocialKit::Note(std::string call, const char* logged)
{
    std::fprintf(stderr, "Social kit: %s\n", logged ? logged : call.c_str());
    if (m_Calls.size() >= kMaxCalls)
        m_Calls.erase(m_Calls.begin());
    m_Calls.push_back(std::move(call));
}

void SocialKit::LogPurchase(float amount, const std::string& currency)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(amount));
    Note("purchase " + std::string(text) + (currency.empty() ? "" : " " + currency));
}

void SocialKit::LogAppEvent(const std::string& name, const std::map<std::string, std::string>& parameters)
{
    std::string call = "event " + name;
    const char* separator = " ";
    for (const auto& [key, value] : parameters)
    {
        call += separator + key + "=" + value;
        separator = ",";
    }
    Note(std::move(call));
}

SocialKit::GraphResult SocialKit::Graph(const std::string& path)
{
    const std::string key = path.substr(0, path.find('?'));
    Note("graph " + key);
    if (const auto scripted = m_Graph.find(key); scripted != m_Graph.end())
        return scripted->second;
    GraphResult result;
    if (key == kOwnProfilePath)
        result.raw = R"({"id": "kit-user-1", "name": "Kit User", "picture": {"data": {"is_silhouette": true}}})";
    else if (key == kFriendsPath)
        result.raw = R"({"data": []})";
    else
        result.error = "unknown graph path " + key;
    return result;
}
} // namespace pal

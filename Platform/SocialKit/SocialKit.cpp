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
std::vector<SocialKit::Friend> SocialKit::Friends()
{
    Note("friends " + std::to_string(m_Friends.size()));
    return m_Friends;
}
} // namespace pal

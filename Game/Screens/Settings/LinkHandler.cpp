/*
 * Opening and describing a link rest on the same check, IsWebAddress: a link that fails it is
 * logged and not opened, and is described by its length alone.
 */
#include "Game/Screens/Settings/LinkHandler.h"

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "ScriptApi/Application.h"

namespace Game
{
bool LinkHandler::IsWebAddress(std::string_view url)
{
    const size_t colon = url.find("://");
    if (colon == std::string_view::npos)
        return false;
    const std::string scheme = ToLowerInvariant(url.substr(0, colon));
    if (scheme != "http" && scheme != "https")
        return false;
    const std::string_view rest = url.substr(colon + 3);
    // One of these characters straight after "://" means that the host is empty.
    if (rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#')
        return false;
    // Blanks and control characters would let the address be read as more than one.
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
            return false;
    return true;
}

bool LinkHandler::Follow(std::string_view url)
{
    if (!IsWebAddress(url))
    {
        LogWarning("Links: refused to open \"" + std::string(url) + "\": only http and https addresses are opened");
        return false;
    }
    OrvanEngine::Application::OpenURL(url);
    return true;
}

std::string LinkHandler::Describe(std::string_view url)
{
    std::string text = "a link of " + std::to_string(url.size()) + " characters";
    if (!IsWebAddress(url))
        return text;
    std::string_view host = url.substr(url.find("://") + 3);
    // The cut must come before the '@' search, or an '@' in the path would count as the end of the
    // credentials: u:p@host/a@b gives host, not b.
    host = host.substr(0, host.find_first_of("/?#"));
    // Credentials before an '@' are no part of the host.
    if (const size_t at = host.rfind('@'); at != std::string_view::npos)
        host = host.substr(at + 1);
    return text + " to " + std::string(host.substr(0, 255));
}
} // namespace Game

#pragma once
// Outbound addresses the screens open (settings, links, the store page). They may
// come from the server's configuration or the account service, so only absolute
// http and https addresses reach the system's browser; anything else is refused
// with a warning.
#include <string>
#include <string_view>

namespace Game
{
class LinkHandler
{
public:
    // True when the address is "http://" or "https://" (either case) followed by a host.
    static bool IsWebAddress(std::string_view url);
    // For the log: the length and, for a web address, the host; never the path or query,
    // which may carry an account's token.
    static std::string Describe(std::string_view url);
    // Opens a web address; false, with a warning naming the address, for any other.
    static bool Follow(std::string_view url);
};
} // namespace Game

/*
 * Holds the one services pointer that server requests share, with the helpers their templates
 * call; the pointer starts empty and must be assigned through Current before a request is made.
 */
#include "Game/Generic/ServerRequest.h"

#include "Game/Base/GameLog.h"

namespace Game
{
std::shared_ptr<IServerServices>& ServerServices::Current()
{
    static std::shared_ptr<IServerServices> services;
    return services;
}

namespace server_detail
{
IServerServices& Services()
{
    std::shared_ptr<IServerServices>& s = ServerServices::Current();
    if (!s)
        ThrowNullReference("The server services are not set up.");
    return *s;
}
// Units are UTF-16 units for a URL and bytes for a body: 1536 give 1.5.
float Kilobytes(size_t units) { return static_cast<float>(units) / 1024.0f; }

std::optional<int64_t> ParseServerTime(const std::string& value)
{
    try
    {
        return ParseInt64(value);
    }
    catch (const std::exception&)
    {
        LogWarning("Server request: the time header '" + value + "' is not a number of seconds; the clock is unchanged");
        return std::nullopt;
    }
}
} // namespace server_detail
} // namespace Game

#include "Game/Generic/ServerRequest.h"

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
float Kilobytes(size_t units) { return static_cast<float>(units) / 1024.0f; }
} // namespace server_detail
} // namespace Game

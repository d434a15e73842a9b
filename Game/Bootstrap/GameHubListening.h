#pragma once
// The game hub a service that outlives a restart listens to. A restart tears the hub down
// with its listeners and puts a new one in place, which may sit at the old one's address:
// the registry's count of hubs tells them apart.
#include <cstdint>

namespace Game
{
struct GameHubListening
{
    uint64_t generation = 0;
    // Listening to the current hub.
    bool On() const;
    // True where the service is to add its handlers to the current hub (it was on none, or on
    // one since replaced); it counts as on it from here.
    bool Join();
    // True where the service is to take its handlers off the current hub (it is still on it).
    bool Leave();
};
} // namespace Game

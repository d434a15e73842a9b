// The device information event's values from the running device.
#include "Runtime/Analytics/ApplicationEvents.h"

#include <sys/utsname.h>
#include <unistd.h>

#include "Runtime/Core/Utilities/EngineVersion.h"

namespace OrvanEngine::Connect
{
DeviceInfoValues CollectDeviceInfoValues()
{
    DeviceInfoValues v;
    utsname u;
    if (::uname(&u) == 0)
        v.osVersion = std::string(u.sysname) + " " + u.release;
    v.engineVersion = ORVAN_ENGINE_VERSION;
    v.make = "iPhonePlayer";
    const long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
    v.cpuCount = cpus > 0 ? int32_t(cpus) : 0;
    v.platformId = 8;
    return v;
}
}

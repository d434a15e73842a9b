#include "Platform/Foundation/ProcessInfo.h"

#include <sched.h>
#include <unistd.h>

namespace pal
{
    int GetProcessorCount()
    {
        // The CPUs this process may run on, not the machine's: a player pinned to one core
        // must not start workers that spin on the core its main thread needs.
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof(set), &set) == 0)
        {
            const int n = CPU_COUNT(&set);
            if (n > 0)
                return n;
        }
        long n = sysconf(_SC_NPROCESSORS_ONLN);
        return n > 0 ? static_cast<int>(n) : 1;
    }
}

#include "Platform/Foundation/ProcessInfo.h"

#include <unistd.h>

namespace pal
{
    int GetProcessorCount()
    {
        long n = sysconf(_SC_NPROCESSORS_ONLN);
        return n > 0 ? static_cast<int>(n) : 1;
    }
}

#include "Runtime/Core/Log/Log.h"

#include <cstdio>

// Minimal form: prints the message. The full record, listeners and console
// levels replace this.
void LogMessage(const char* message, int32_t, const char*, int32_t, uint32_t, int32_t, int32_t, int64_t)
{
    std::fprintf(stdout, "%s\n", message ? message : "");
}

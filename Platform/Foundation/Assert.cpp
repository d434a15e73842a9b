#include "Platform/Foundation/Assert.h"

#include <cstdarg>
#include <cstdio>

namespace pal
{
    void RaiseAssertion(const char* file, int line, const char* message)
    {
        std::fprintf(stderr, "*** Assertion failure in %s:%d: %s\n", file, line, message);
        throw AssertionFailure(file, line, message);
    }

    void PlatformLog(const char* format, ...)
    {
        va_list ap;
        va_start(ap, format);
        std::vfprintf(stderr, format, ap);
        va_end(ap);
    }
}

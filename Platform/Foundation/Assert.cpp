/*
 * Turns a failed assertion into a line on stderr and an exception, and writes log text to stderr
 * after the escaping helpers have treated it.
 */
#include "Platform/Foundation/Assert.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Platform/Foundation/LogText.h"

namespace pal
{
    void RaiseAssertion(const char* file, int line, const char* message)
    {
        std::fprintf(stderr, "*** Assertion failure in %s:%d: %s\n", file, line, message);
        throw AssertionFailure(file, line, message);
    }

    void PlatformLog(const char* format, ...)
    {
        va_list ap, measure;
        va_start(ap, format);
        // A va_list is used up by one vsnprintf call, so the measuring pass gets its own copy.
        va_copy(measure, ap);
        const int needed = std::vsnprintf(nullptr, 0, format, measure);
        va_end(measure);
        std::string text;
        if (needed > 0)
        {
            // vsnprintf also writes a terminating zero: "abc" needs 4 bytes here, and the second
            // resize cuts the text back to 3.
            text.resize(static_cast<size_t>(needed) + 1);
            std::vsnprintf(text.data(), text.size(), format, ap);
            text.resize(static_cast<size_t>(needed));
        }
        va_end(ap);
        // One call, one line: a line break inside (say, in a service's error text) is shown escaped.
        const bool endsLine = !text.empty() && text.back() == '\n';
        if (endsLine)
            text.pop_back();
        std::string line = EscapedLogText(text);
        if (endsLine)
            line += '\n';
        std::fputs(line.c_str(), stderr);
    }

    void PlatformLogLines(std::string_view text)
    {
        const std::string shown = EscapedLogLines(text);
        std::fwrite(shown.data(), 1, shown.size(), stderr);
    }
}

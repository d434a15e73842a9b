#pragma once
// The platform assertion: a programming error in shell code. It throws, so an
// uncaught one ends the process through the uncaught-exception handler, and
// tests can expect it.
#include <stdexcept>
#include <string>
#include <string_view>

namespace pal
{
    class AssertionFailure : public std::runtime_error
    {
    public:
        AssertionFailure(std::string file, int line, const std::string& message)
            : std::runtime_error(message), m_File(std::move(file)), m_Line(line) {}
        const std::string& File() const { return m_File; }
        int Line() const { return m_Line; }

    private:
        std::string m_File;
        int m_Line;
    };

    [[noreturn]] void RaiseAssertion(const char* file, int line, const char* message);

    // The platform log (stderr), the stand-in for the system console. A call writes one
    // line: control bytes in the text are shown escaped, but for one line end at the end.
    void PlatformLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // For the engine's own multi-line texts (console output whose records are escaped
    // already, stack traces): line breaks kept, any other control byte escaped.
    void PlatformLogLines(std::string_view text);
}

#define PAL_ASSERT_MSG(cond, file, line, msg) \
    do { if (!(cond)) ::pal::RaiseAssertion((file), (line), (msg)); } while (0)

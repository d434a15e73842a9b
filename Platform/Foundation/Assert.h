#pragma once
// The platform assertion: a programming error in shell code. It throws, so an
// uncaught one ends the process through the uncaught-exception handler, and
// tests can expect it.
#include <stdexcept>
#include <string>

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

    // The platform log (stderr), the stand-in for the system console.
    void PlatformLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
}

#define PAL_ASSERT_MSG(cond, file, line, msg) \
    do { if (!(cond)) ::pal::RaiseAssertion((file), (line), (msg)); } while (0)

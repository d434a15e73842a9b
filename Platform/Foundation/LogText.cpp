/*
 * Writes control bytes visibly for the log and tests log lines against a wanted text. Both
 * escaping functions run the same byte loop and differ only in whether a newline passes through.
 */
#include "Platform/Foundation/LogText.h"

namespace pal
{
    namespace
    {
        // Bytes from 0x80 up are not controls, which keeps UTF-8 sequences whole.
        bool IsLogControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

        std::string EscapeLogBytes(std::string_view text, bool keepLineBreaks)
        {
            std::string out;
            out.reserve(text.size() + 8);
            for (const char ch : text)
            {
                // Where char is signed, a UTF-8 byte would otherwise be negative and pass for a
                // control.
                const unsigned char c = static_cast<unsigned char>(ch);
                if (!IsLogControl(c) || (keepLineBreaks && c == '\n'))
                {
                    out += ch;
                    continue;
                }
                out += '\\';
                if (c == '\n')
                    out += 'n';
                else if (c == '\r')
                    out += 'r';
                else if (c == '\t')
                    out += 't';
                else
                {
                    // Two digits, high half first: byte 0x1b becomes \x1b.
                    static const char kHex[] = "0123456789abcdef";
                    out += 'x';
                    out += kHex[c >> 4];
                    out += kHex[c & 0xf];
                }
            }
            return out;
        }
    }

    bool LogTextNeedsEscape(std::string_view text)
    {
        for (const char ch : text)
            if (IsLogControl(static_cast<unsigned char>(ch)))
                return true;
        return false;
    }

    std::string EscapedLogText(std::string_view text) { return EscapeLogBytes(text, false); }

    std::string EscapedLogLines(std::string_view text) { return EscapeLogBytes(text, true); }

    bool LogLineHolds(std::string_view line, std::string_view text)
    {
        // A line shorter than the wanted start simply compares unequal. A lone '^' matches any
        // line, as does an empty text below.
        if (!text.empty() && text.front() == '^')
            return line.substr(0, text.size() - 1) == text.substr(1);
        return line.find(text) != std::string_view::npos;
    }
}

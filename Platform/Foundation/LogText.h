#pragma once
// One log record is one line: texts from outside (servers, saves, the network)
// go into log lines, and a line break in one must not make a line of its own
// that a reader waiting on a line would take for the engine's.
#include <string>
#include <string_view>

namespace pal
{
    // True when the text holds a control byte (C0 or DEL) that the log shows escaped.
    bool LogTextNeedsEscape(std::string_view text);
    // The text with its control bytes written visibly: \n, \r, \t, else \xHH.
    // Everything else (UTF-8 included) is kept byte for byte.
    std::string EscapedLogText(std::string_view text);
    // As above, but line breaks kept: for the engine's own multi-line texts
    // (stack traces), whose lines stay readable and are never one with outside text.
    std::string EscapedLogLines(std::string_view text);
    // Whether a logged line is the one a wait names: one holding the text, or, for a text
    // starting with '^', one starting with the rest (outside text inside a line cannot pass for it).
    bool LogLineHolds(std::string_view line, std::string_view text);
}

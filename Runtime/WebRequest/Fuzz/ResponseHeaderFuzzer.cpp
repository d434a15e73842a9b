// Response header text as a server sends it: parsed into a map, every name found
// again in any letter case, and the map written back out.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/WebRequest/WebRequestHelpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    HeaderHelper headers;
    headers.ParseHeaders(text.c_str());
    for (const auto& h : headers.GetMap())
    {
        std::string upper = h.first;
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = char(c - 32);
        if (!headers.Get(upper))
            __builtin_trap();
    }
    HeaderHelper again;
    again.ParseHeaders(headers.ToString().c_str());
    (void)HeaderHelper::IsValidValue(text);
    (void)HeaderHelper::IsValidName(text);
    return 0;
}

/*
 * Holds one process-wide server address that is stored only after it passes the loopback and port
 * checks, and builds URLs from it. An empty string stands for no address set.
 */
#include "Runtime/Core/Utilities/LocalServices.h"

namespace
{
std::string& LocalServicesAddressValue()
{
    // Never deleted, so the string can still be used while other static objects are being
    // destroyed.
    static std::string* address = new std::string();
    return *address;
}

bool IsPort(const std::string& text)
{
    // Five characters at most keeps the value within 99999, so it cannot overflow before the range
    // check refuses, say, 65536.
    if (text.empty() || text.size() > 5 || text[0] == '0')
        return false;
    long value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}
} // namespace

std::optional<std::string> ParseLocalServicesAddress(const std::string& text)
{
    for (const char* host : {"127.0.0.1:", "localhost:", "[::1]:"})
    {
        const std::string prefix(host);
        if (text.compare(0, prefix.size(), prefix) == 0 && IsPort(text.substr(prefix.size())))
            return text;
    }
    return std::nullopt;
}

bool SetLocalServicesAddress(const std::string& text)
{
    const std::optional<std::string> address = ParseLocalServicesAddress(text);
    if (!address)
        return false;
    LocalServicesAddressValue() = *address;
    return true;
}

void ClearLocalServicesAddress() { LocalServicesAddressValue().clear(); }

const std::string& GetLocalServicesAddress() { return LocalServicesAddressValue(); }

std::string LocalServicesUrl(const char* path)
{
    const std::string& address = GetLocalServicesAddress();
    // The path is joined with nothing in between, so it brings its own leading slash; it must not
    // be null once an address is set.
    return address.empty() ? std::string() : "http://" + address + path;
}

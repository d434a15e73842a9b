/*
 * Checks which texts are taken as the address of the local services, and that a refused text
 * leaves the address in force untouched. Parsing is tested by itself, apart from the stored
 * address; that one is process-wide, so its test clears it at both ends.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Utilities/LocalServices.h"

TEST(LocalServicesAddress, TakesOnlyALoopbackHostWithAPort)
{
    struct Case { const char* text; bool taken; };
    // A port is 1 to 65535 in plain digits, with no sign, leading zero or trailing text. The IPv6
    // loopback host needs its brackets, which separate its colons from the one before the port.
    const Case cases[] = {
        {"127.0.0.1:8080", true},
        {"localhost:1", true},
        {"[::1]:65535", true},
        {"127.0.0.1:0", false},
        {"127.0.0.1:65536", false},
        {"127.0.0.1:08080", false},
        {"127.0.0.1:+80", false},
        {"127.0.0.1:80a", false},
        {"127.0.0.1:", false},
        {"127.0.0.1", false},
        {"127.0.0.1:99999999999999999999", false},
        {"127.0.0.2:80", false},
        {"10.0.0.1:80", false},
        {"example.org:80", false},
        {"localhost.example.org:80", false},
        {"::1:80", false},
        {"[::1]80", false},
        {"http://127.0.0.1:80", false},
        {"127.0.0.1:80/path", false},
        {"127.0.0.1:80@evil.example", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        const std::optional<std::string> address = ParseLocalServicesAddress(c.text);
        EXPECT_EQ(address.has_value(), c.taken) << c.text;
        if (address)
        {
            EXPECT_EQ(*address, c.text);
        }
    }
}

TEST(LocalServicesAddress, ARefusedTextLeavesTheAddressAsItWas)
{
    ClearLocalServicesAddress();
    // With no address set the URL is empty, not a path without a host.
    EXPECT_EQ(LocalServicesUrl("/"), "");
    EXPECT_TRUE(SetLocalServicesAddress("127.0.0.1:4100"));
    EXPECT_FALSE(SetLocalServicesAddress("192.168.1.5:4100"));
    EXPECT_EQ(GetLocalServicesAddress(), "127.0.0.1:4100");
    EXPECT_EQ(LocalServicesUrl("/msg/live/"), "http://127.0.0.1:4100/msg/live/");
    ClearLocalServicesAddress();
    EXPECT_EQ(GetLocalServicesAddress(), "");
}

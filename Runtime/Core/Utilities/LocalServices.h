#pragma once
// A local stand-in server for the game's online services, named when the player starts
// (-local-services): the bundle's service addresses are replaced at run time by addresses on it,
// so one built bundle serves a developer's or a test's server on any port. Only a loopback address
// with a port is taken, never one from the bundle or a save: the option cannot send the game's
// requests, or what they carry, to another machine.
#include <optional>
#include <string>

// "127.0.0.1:PORT", "localhost:PORT" or "[::1]:PORT", PORT 1 to 65535 in plain digits: the
// address as given; nothing for any other text.
std::optional<std::string> ParseLocalServicesAddress(const std::string& text);

// Sets the address the services go to (false, and nothing set, unless the text parses); set once
// at start-up, read afterwards.
bool SetLocalServicesAddress(const std::string& text);
// Back to the bundle's addresses (a test that set one).
void ClearLocalServicesAddress();
// The address set, or "" (the bundle's addresses hold).
const std::string& GetLocalServicesAddress();
// "http://ADDRESS" + path on the address set, or "" when none is.
std::string LocalServicesUrl(const char* path);

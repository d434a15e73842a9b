#pragma once
// The build information the settings, cheat and device-report screens show: the
// values of the build information resource, the revision and the version text.
#include <string>

#include "Game/Base/Json.h"
#include "Game/Base/OrderedDict.h"

namespace Game::Core
{
class BuildInfo
{
public:
    static constexpr const char* kResourcePath = "BuildInfo";
    static constexpr const char* kRevisionKey = "revision";
    static constexpr const char* kRevisionPrefix = "r";
    static constexpr const char* kVersionPrefix = "v";
    static constexpr const char* kSeparator = " / ";
    static constexpr const char* kTestSuffix = "test";
    // Shown for the revision when the resource did not give one.
    static constexpr const char* kUnknownRevision = "unknown";

    // Reads the resource. A missing or malformed one leaves the values empty and
    // logs one error: a version label is no reason to stop the game's start.
    BuildInfo();
    explicit BuildInfo(OrderedDict<std::string, JsonValue> values) : m_Values(std::move(values)) {}

    const OrderedDict<std::string, JsonValue>& get_Values() const { return m_Values; }
    void set_Values(OrderedDict<std::string, JsonValue> values) { m_Values = std::move(values); }

    // The value under the revision key: missing is the key-not-found error, not a
    // text the invalid-cast error.
    std::string GetRevision() const;
    // The prefix and the revision's first eight characters (all of a shorter one).
    std::string GetShortRevision() const;
    static std::string GetEnvironmentName();
    // Prefix, version name, separator, short revision (the unknown one when the
    // values hold no text revision); outside a live build the separator and the
    // test suffix follow.
    std::string GetVersionText() const;

private:
    OrderedDict<std::string, JsonValue> m_Values;
};
} // namespace Game::Core

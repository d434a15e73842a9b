#pragma once
// Engine version texts ("5.4.2f2") as five comparable numbers.
#include <cstdint>

#define ORVAN_ENGINE_VERSION "5.4.2f2"
#define ORVAN_ENGINE_VERSION_FULL "5.4.2f2 (b7e030c65c9b)"

enum EngineReleaseType : int32_t
{
    kReleaseAlpha = 0,     // a
    kReleaseBeta = 1,      // b
    kReleaseFinal = 2,     // f
    kReleasePatch = 3,     // p
    kReleaseExperimental = 4,   // x
};

struct EngineVersion
{
    int32_t major = 0;
    int32_t minor = 0;
    int32_t revision = 0;
    int32_t releaseType = 0;
    int32_t releaseNumber = 0;
};

// Never fails: a syntax error is logged and the fields not yet parsed stay 0.
EngineVersion ParseVersion(const char* text);
bool VersionLess(const EngineVersion& a, const EngineVersion& b);

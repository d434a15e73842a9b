#pragma once
// The one-time hardware statistics report: a URL-encoded form describing the
// device and its graphics, with an MD5 check field, posted once per
// installation when the graphics device is ready ("StatsDone" remembers it).
#include <cstdint>
#include <string>
#include <string_view>

#include "Runtime/Network/WWW.h"

namespace OrvanEngine::Connect
{
// Blank as "+"; control bytes, bytes above 126 and the reserved characters
// @&;:<>=?"'/\!#%+ as "%xx" in lowercase hex; everything else as it is.
std::string EscapeFormValue(std::string_view text);

// The values of one report, gathered from ConnectPlatform and the settings.
struct HardwareStatsValues
{
    std::string os, cpu, gfxName, gfxVendor, gfxVersion, gfxDriver;
    int32_t gfxShader = 0;
    bool hasGfxDevice = false;
    int32_t gfxApi = 0;
    uint32_t gfxTex = 0, gfxRt = 0, gfxFlags = 0;
    int32_t cpuCount = 0, cpuFreq = 0, ram = 0, vram = 0;
    std::string screen;
    int32_t dpi = 0;
    int32_t platform = 8;
    std::string lang;
    uint32_t sensors = 0, flags = 0;
    std::string appId;
    bool debug = false;
    std::string uuid, model, build, projectId, localProjectId;
    bool hasCloudUserId = false;
    std::string cloudUserId;
    bool hasVRDevice = false;
    std::string vrDeviceName, vrDeviceModel;
};

HardwareStatsValues GatherHardwareStatsValues();
// md5(salt + uuid + os + cpu + gfxname + gfxvendor + gfxversion), unescaped, as 32 hex digits.
std::string HardwareStatsHash(const HardwareStatsValues& values, std::string_view salt);
// The form body, members in their fixed order.
std::string BuildHardwareStatsForm(const HardwareStatsValues& values, std::string_view salt);

constexpr const char* kStatsDonePreference = "StatsDone";
constexpr const char* kHardwareStatsPath = "/HWStats.cgi";

struct HardwareStatsState
{
    WWW* request = nullptr;   // owned reference, released with the state
    bool answerTold = false;  // the request's answer is in the log

    static HardwareStatsState* Create();   // registers the report at graphics initialisation
    static void Release();
    static HardwareStatsState* Get();      // null outside Create..Release
};

// Builds and posts the report when it is due (see the rules in the source).
void PostHardwareStats(HardwareStatsState* state);

// Once the report's post is done: one log line, "Hardware statistics: the report was delivered"
// or "... was not delivered: ERROR". Each frame (nothing while none is out or once told).
void CheckHardwareStatsAnswer(HardwareStatsState* state);

// The web request the report goes out with; tests replace it to read the post.
using HardwareStatsPoster = WWW* (*)(const std::string& url, const std::string& body, const WWWHeaderMap& headers);
void SetHardwareStatsPoster(HardwareStatsPoster poster);   // null: the legacy download
} // namespace OrvanEngine::Connect

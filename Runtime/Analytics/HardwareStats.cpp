/*
 * Sends one form of device, graphics and project values to the statistics host and remembers in
 * the player preferences that it did. HardwareStatsState::Create registers a callback on graphics
 * initialization, which runs PostHardwareStats: it checks whether a report is due, marks it done,
 * gathers the values, builds the form and keeps the request in the state. CheckHardwareStatsAnswer
 * can then be called repeatedly until the outcome has been logged. The state is a single global
 * object that owns its request, and Release undoes the registration before freeing both.
 */
#include "Runtime/Analytics/HardwareStats.h"

#include <cstdio>

#include "Platform/Crypto/Md5.h"
#include "Platform/Helpers/PlayerPrefs.h"
#include "Runtime/Analytics/AnalyticsBuildSettings.h"
#include "Runtime/Analytics/ConnectPlatform.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Utilities/BootOptions.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"

namespace OrvanEngine::Connect
{
namespace
{
HardwareStatsState* s_HardwareStatsState = nullptr;
HardwareStatsPoster s_HardwareStatsPoster = nullptr;

// Covers only printable characters that need a percent code; the caller deals with spaces, control
// bytes and bytes above 126 itself.
bool IsReservedFormByte(unsigned char c)
{
    switch (c)
    {
        case '@': case '&': case ';': case ':': case '<': case '>': case '=': case '?':
        case '"': case '\'': case '/': case '\\': case '!': case '#': case '%': case '+':
            return true;
        default:
            return false;
    }
}

std::string FormatSigned(int32_t v)
{
    // Large enough for the longest value, -2147483648, which takes 11 characters and the closing
    // NUL.
    char text[16];
    std::snprintf(text, sizeof text, "%i", v);
    return text;
}

std::string FormatUnsigned(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u", v);
    return text;
}

// The separator depends on the body being non-empty, so the first member gets none: "os=a", then
// "os=a&cpu=b". Name and value are added as they are, so text must be escaped by the caller.
void AppendMember(std::string& body, const char* name, const std::string& encoded)
{
    if (!body.empty())
        body += '&';
    body += name;
    body += '=';
    body += encoded;
}

WWW* PostWithLegacyDownload(const std::string& url, const std::string& body, const WWWHeaderMap& headers)
{
    return WWW::Create(url, body.data(), static_cast<int64_t>(body.size()), headers);
}

void PostHardwareStatsCallback(void* state) { PostHardwareStats(static_cast<HardwareStatsState*>(state)); }
} // namespace

// Encodes one value for a URL-encoded form, byte by byte: "A&B 1" becomes "A%26B+1". Since a space
// turns into '+', a real '+' has to become "%2b" to stay distinct.
std::string EscapeFormValue(std::string_view text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
    {
        // Unsigned, so bytes from 128 up compare as large values and give table indexes from 0 to
        // 15. The UTF-8 bytes C3 A9 come out as "%c3%a9".
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == ' ')
            out += '+';
        else if (c < 32 || c > 126 || IsReservedFormByte(c))
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
        else
            out += static_cast<char>(c);
    }
    return out;
}

// Collects the raw, unescaped values; escaping waits for the form because the hash needs them raw.
// Fields not assigned here, such as the platform, keep the defaults of HardwareStatsValues.
HardwareStatsValues GatherHardwareStatsValues()
{
    namespace cp = ConnectPlatform;
    HardwareStatsValues v;
    v.os = cp::GetOSVersion();
    v.cpu = cp::GetProcessorType();
    v.gfxName = cp::GetGraphicsDeviceName();
    v.gfxVendor = cp::GetGraphicsDeviceVendor();
    v.gfxVersion = cp::GetGraphicsVersionWithoutDriver();
    v.gfxDriver = cp::GetGraphicsDriverVersion();
    v.gfxShader = static_cast<int32_t>(cp::GetGraphicsShaderLevel());
    v.hasGfxDevice = cp::HasGraphicsDevice();
    v.gfxApi = static_cast<int32_t>(cp::GetGraphicsDeviceType());
    v.gfxTex = cp::GetTextureFormatFlags();
    v.gfxRt = cp::GetRenderTextureFormatFlags();
    v.gfxFlags = cp::GetGraphicsCapsFlags();
    v.cpuCount = cp::GetProcessorCount();
    v.cpuFreq = cp::GetProcessorFrequency();
    v.ram = cp::GetSystemMemoryMB();
    v.vram = cp::GetGraphicsMemoryMB();
    v.screen = cp::GetScreenResolution();
    v.dpi = cp::GetScreenDPI();
    v.lang = cp::GetSystemLanguageCode();
    v.sensors = cp::GetSensorFlags();
    v.flags = cp::GetBuildFlags();
    // Without player settings the application and project identifiers keep their defaults, and the
    // local project identifier is made from a default GUID instead.
    if (const PlayerSettings* settings = GetPlayerSettingsIfExists())
    {
        v.appId = settings->bundleIdentifier.c_str();
        v.projectId = settings->cloudProjectId.c_str();
        GUID guid;
        for (int i = 0; i < 4; ++i)
            guid.data[i] = settings->productGUID.data[i];
        v.localProjectId = GUIDToString(guid).c_str();
    }
    else
        v.localProjectId = GUIDToString(GUID()).c_str();
    v.debug = cp::IsDebugBuild();
    v.uuid = cp::GetDeviceUniqueId();
    v.model = cp::GetDeviceModel();
    v.build = cp::GetBuildVersion();
    // The source of the user identifier is optional. Its return value says whether there is one,
    // and the form leaves the member out otherwise.
    if (const ConnectPlatformSources& sources = GetConnectPlatformSources(); sources.cloudUserId)
        v.hasCloudUserId = sources.cloudUserId(&v.cloudUserId);
    // Either text is enough to count as a VR device; the form then carries both members, even if
    // one is empty.
    v.hasVRDevice = !cp::GetVRDeviceName().empty() || !cp::GetVRDeviceModel().empty();
    if (v.hasVRDevice)
    {
        v.vrDeviceName = cp::GetVRDeviceName();
        v.vrDeviceModel = cp::GetVRDeviceModel();
    }
    return v;
}

// The MD5, in hex, of the salt followed by six raw values with no separators. The order is part of
// the result: moving, adding or escaping a value changes the hash for the same device.
std::string HardwareStatsHash(const HardwareStatsValues& v, std::string_view salt)
{
    std::string input(salt);
    input += v.uuid;
    input += v.os;
    input += v.cpu;
    input += v.gfxName;
    input += v.gfxVendor;
    input += v.gfxVersion;
    return pal::BytesToHex(pal::ComputeMD5(input));
}

// Members whose value may be absent are left out altogether rather than sent empty: the graphics
// API, the project, the user and the VR pair.
std::string BuildHardwareStatsForm(const HardwareStatsValues& v, std::string_view salt)
{
    // Every text member is escaped, identifiers and versions too: a value holding
    // '&', '=' or '%' would otherwise split or inject members. The check field is
    // computed over the raw values.
    std::string body;
    AppendMember(body, "os", EscapeFormValue(v.os));
    AppendMember(body, "cpu", EscapeFormValue(v.cpu));
    AppendMember(body, "gfxname", EscapeFormValue(v.gfxName));
    AppendMember(body, "gfxvendor", EscapeFormValue(v.gfxVendor));
    AppendMember(body, "gfxversion", EscapeFormValue(v.gfxVersion));
    AppendMember(body, "gfxdriver", EscapeFormValue(v.gfxDriver));
    AppendMember(body, "gfxshader", FormatSigned(v.gfxShader));
    if (v.hasGfxDevice)
        AppendMember(body, "gfxapi", FormatSigned(v.gfxApi));
    AppendMember(body, "gfxtex", FormatUnsigned(v.gfxTex));
    AppendMember(body, "gfxrt", FormatUnsigned(v.gfxRt));
    AppendMember(body, "gfxflags", FormatUnsigned(v.gfxFlags));
    AppendMember(body, "cpucount", FormatSigned(v.cpuCount));
    AppendMember(body, "cpufreq", FormatSigned(v.cpuFreq));
    AppendMember(body, "ram", FormatSigned(v.ram));
    AppendMember(body, "vram", FormatSigned(v.vram));
    AppendMember(body, "screen", EscapeFormValue(v.screen));
    AppendMember(body, "dpi", FormatSigned(v.dpi));
    AppendMember(body, "platform", FormatSigned(v.platform));
    AppendMember(body, "lang", EscapeFormValue(v.lang));
    AppendMember(body, "sensors", FormatUnsigned(v.sensors));
    AppendMember(body, "flags", FormatUnsigned(v.flags));
    // Hex digits need no escaping.
    AppendMember(body, "hash", HardwareStatsHash(v, salt));
    AppendMember(body, "appId", EscapeFormValue(v.appId));
    AppendMember(body, "debug", v.debug ? "1" : "0");
    AppendMember(body, "uuid", EscapeFormValue(v.uuid));
    AppendMember(body, "model", EscapeFormValue(v.model));
    // Read here and not carried in the values, so the form does not depend on the arguments alone.
    AppendMember(body, "orvan", EscapeFormValue(ConnectPlatform::GetEngineVersion()));
    AppendMember(body, "build", EscapeFormValue(v.build));
    if (!v.projectId.empty())
        AppendMember(body, "projectId", EscapeFormValue(v.projectId));
    AppendMember(body, "localProjectId", EscapeFormValue(v.localProjectId));
    if (v.hasCloudUserId)
        AppendMember(body, "orvanId", EscapeFormValue(v.cloudUserId));
    if (v.hasVRDevice)
    {
        AppendMember(body, "vrDeviceName", EscapeFormValue(v.vrDeviceName));
        AppendMember(body, "vrDeviceModel", EscapeFormValue(v.vrDeviceModel));
    }
    return body;
}

// Each check that can skip the report stands before the mark in the preferences, so a skipped run
// leaves it due. A batch mode run, for example, does not use up the report of a later normal run.
void PostHardwareStats(HardwareStatsState* state)
{
    if (!state)
        return;
    if (HasCommandLineOption("batchmode") || HasCommandLineOption("automated"))
        return;
    // Only existing settings can turn the report off; when there are none, it goes on.
    if (const PlayerSettings* settings = GetPlayerSettingsIfExists(); settings && !settings->GetSubmitAnalytics())
        return;
    // A build without a statistics host has nowhere to report to: the report
    // stays due rather than being marked done for a post that cannot happen.
    const std::string host = GetStatisticsHost();
    if (host.empty())
        return;
    // Any other stored value, or none, means that the report is still due.
    if (PlayerPrefsGetString(kStatsDonePreference) == "yes")
        return;
    // Marked before anything is built or sent: the report is never retried.
    PlayerPrefsSetString(kStatsDonePreference, "yes");

    const HardwareStatsValues values = GatherHardwareStatsValues();
    const std::string body = BuildHardwareStatsForm(values, GetStatisticsSalt());
    WWWHeaderMap headers;
    headers["Content-Type"] = "application/x-www-form-urlencoded";
    std::string url = host;
    // Removes however many slashes end the host. The path is then appended with nothing in
    // between, so the separating slash has to come from the path constant.
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    url += kHardwareStatsPath;
    HardwareStatsPoster poster = s_HardwareStatsPoster ? s_HardwareStatsPoster : &PostWithLegacyDownload;
    // The state holds one request at a time, so an earlier one is released before its pointer is
    // overwritten.
    if (state->request)
        state->request->Release();
    state->request = poster(url, body, headers);
    // Lets the answer to the new request be logged, even if an earlier one already was.
    state->answerTold = false;
}

// Returns at once while the transfer is running, so it can be polled. Nothing is logged if no
// request was made, and each request gets one line at most.
void CheckHardwareStatsAnswer(HardwareStatsState* state)
{
    if (!state || !state->request || state->answerTold || !state->request->IsDone())
        return;
    // The report is never retried: its answer is only told, so a run can wait for it.
    std::string error;
    if (state->request->GetError(&error))
        LogString(("Hardware statistics: the report was not delivered: " + error).c_str());
    else
        LogString("Hardware statistics: the report was delivered");
    // The request stays to the end: a download's destruction mid-run may wait for its transfer thread.
    state->answerTold = true;
}

// A second call returns the existing state, so the callback is registered only once.
HardwareStatsState* HardwareStatsState::Create()
{
    if (s_HardwareStatsState)
        return s_HardwareStatsState;
    s_HardwareStatsState = ORVAN_NEW(HardwareStatsState, kMemCloudService)();
    GetEngineCallbacks().graphicsInitialized.Register(&PostHardwareStatsCallback, s_HardwareStatsState);
    return s_HardwareStatsState;
}

void HardwareStatsState::Release()
{
    if (!s_HardwareStatsState)
        return;
    // Unregistered before the delete, with the same pair that Create registered, so the callback
    // list never holds the address of a freed state.
    GetEngineCallbacks().graphicsInitialized.Unregister(&PostHardwareStatsCallback, s_HardwareStatsState);
    if (s_HardwareStatsState->request)
        s_HardwareStatsState->request->Release();
    ORVAN_DELETE(s_HardwareStatsState, kMemCloudService);
    // Makes a second Release do nothing and lets Create build a new state.
    s_HardwareStatsState = nullptr;
}

// Null before Create and after Release.
HardwareStatsState* HardwareStatsState::Get() { return s_HardwareStatsState; }

// Null brings back the built-in download. The choice is read at each post, so it must be set
// before graphics initialization to affect that report.
void SetHardwareStatsPoster(HardwareStatsPoster poster) { s_HardwareStatsPoster = poster; }
} // namespace OrvanEngine::Connect

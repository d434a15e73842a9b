#pragma once
// The running application as script code sees it: platform, folders, versions,
// frame rate, language, reachability, URLs and quitting (every value is the
// engine's, asked for on each call), and the log callbacks: script code hears of every
// message the engine logs, on the main thread (logMessageReceived) or on whichever
// thread logged it (logMessageReceivedThreaded, whose callbacks must be safe there).
//
//   Application::add_logMessageReceived(Application::LogCallback(RefTo(this), &Console::OnLog));
//
// A callback list is swapped whole under a lock, so a dispatch running on another
// thread sees either the old or the new list.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Events/ScriptAction.h"

namespace OrvanEngine
{
// Defined with the logger (Debug.h); the log callback only passes it on.
enum class LogType : int32_t;

enum class RuntimePlatform : int32_t
{
    OSXEditor = 0,
    OSXPlayer = 1,
    WindowsPlayer = 2,
    WindowsEditor = 7,
    IPhonePlayer = 8,
    Android = 11,
    LinuxPlayer = 13,
    WebGLPlayer = 17,
    WSAPlayerX86 = 18,
    TizenPlayer = 23,
    PSP2 = 24,
    PS4 = 25,
    XboxOne = 27,
    WiiU = 30,
    tvOS = 31,
};

enum class SystemLanguage : int32_t
{
    Afrikaans = 0, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch, English,
    Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Hungarian, Icelandic, Indonesian, Italian,
    Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish, Portuguese, Romanian, Russian, SerboCroatian,
    Slovak, Slovenian, Spanish, Swedish, Thai, Turkish, Ukrainian, Vietnamese, ChineseSimplified,
    ChineseTraditional, Unknown,
};
static_assert(static_cast<int32_t>(SystemLanguage::Unknown) == 42);

enum class NetworkReachability : int32_t
{
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

// What RequestUserAuthorization asks for (flags: both at once is WebCam | Microphone).
enum class UserAuthorization : int32_t
{
    WebCam = 1,
    Microphone = 2,
};
constexpr UserAuthorization operator|(UserAuthorization a, UserAuthorization b)
{
    return static_cast<UserAuthorization>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

class AsyncOperation;

// A static class; its script class is what the engine calls back by name.
class Application : public ScriptObject
{
public:
    // (message, stack trace, log type).
    using LogCallback = ScriptAction<Ref<String>, Ref<String>, LogType>;

    // Adding a callback tells the engine that one exists (removing never takes that back).
    static void add_logMessageReceived(const LogCallback& callback);
    static void remove_logMessageReceived(const LogCallback& callback);
    static void add_logMessageReceivedThreaded(const LogCallback& callback);
    static void remove_logMessageReceivedThreaded(const LogCallback& callback);
    // The older single-callback form: replaces the callback registered through it before.
    [[deprecated("Application.RegisterLogCallback is deprecated. Use Application.logMessageReceived instead.")]]
    static void RegisterLogCallback(const LogCallback& callback);
    // Called by the engine for every message once a callback was defined: the main-thread
    // list when logged there, then the any-thread list.
    static void CallLogCallback(Ref<String> logString, Ref<String> stackTrace, LogType type, bool invokedOnMainThread);

    static void SetLogCallbackDefined(bool defined);

    // (advertisingId, trackingEnabled, errorMessage).
    using AdvertisingIdentifierCallback = std::function<void(Ref<String>, bool, Ref<String>)>;

    // Asks the player to quit after the current frame.
    static void Quit();
    // The same, and the program ends with this status.
    static void Quit(int32_t exitCode);
    static bool get_isPlaying();
    static bool get_isEditor();
    // A batch-mode player draws nothing to the screen: there is no frame to read back.
    static bool get_isBatchMode();
    static RuntimePlatform get_platform();
    static Ref<String> get_dataPath();
    static Ref<String> get_streamingAssetsPath();
    // Created when missing; "" when it cannot be.
    static Ref<String> get_persistentDataPath();
    static Ref<String> get_temporaryCachePath();
    static Ref<String> get_orvanVersion();
    static Ref<String> get_version();
    static Ref<String> get_cloudProjectId();
    static void OpenURL(std::string_view url);
    // Asks for the frame as a PNG at filename once it has been rendered; superSize n of 2 or more
    // renders it n times larger.
    static void CaptureScreenshot(std::string_view filename, int32_t superSize = 0);
    static void set_targetFrameRate(int32_t framesPerSecond);
    static SystemLanguage get_systemLanguage();
    static NetworkReachability get_internetReachability();

    // A call text "name(arg,...);" for the host page; this system only logs it.
    // Null arguments are the null literal, strings are quoted and escaped, numbers
    // plain, arrays of objects bracketed; anything else is its class name, quoted.
    static void ExternalCall(std::string_view functionName, const Ref<Array<Ref<ScriptObject>>>& args);
    static void ExternalEval(const Ref<String>& script);
    // The text ExternalCall sends (null args raise the null-reference error).
    static std::string ExternalCallText(std::string_view functionName, const Ref<Array<Ref<ScriptObject>>>& args);

    // Asks the user for the webcam or the microphone: done at once when granted before,
    // else when the user answers the engine's dialog (drawn by the GUI, which meanwhile
    // gives every event to it). HasUserAuthorization tells the answer.
    static Ref<AsyncOperation> RequestUserAuthorization(UserAuthorization mode);
    static bool HasUserAuthorization(UserAuthorization mode);

    static AdvertisingIdentifierCallback& advertisingIdentifierCallback();
    static void InvokeOnAdvertisingIdentifierCallback(Ref<String> advertisingId, bool trackingEnabled);
};

// The log type, in "OrvanEngine.dll".
void RegisterApplicationLogClasses(ScriptImageBuilder& img);
// "OrvanEngine.Application" (with the engine's log callback) and its enumerations.
void RegisterApplicationClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine

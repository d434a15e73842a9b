#include "Classes/GameNative/NativeHelpers.h"
#include "Classes/GameNative/QVXAppDelegate.h"
#include "Classes/GameNative/StartupParams.h"
#include "Classes/PlayerMain.h"

#include "Classes/Orvan/GfxDeviceInstall.h"
#include "Classes/OrvanAppController.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Device.h"
#include "Platform/GL/GLContext.h"
#include "Platform/Shell/Application.h"
#include "Platform/Shell/PluginMessages.h"
#include "Platform/SocialKit/SocialKit.h"
#include "Runtime/Core/Log/ConsoleForm.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Core/Utilities/BootOptions.h"
#include "Runtime/Core/Utilities/LocalServices.h"
#include "Runtime/Graphics/Image/ImageCodecs.h"
#include "Runtime/Objects/NativeMessages/NativeMessages.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <execinfo.h>
#include <string>
#include <typeinfo>
#include <vector>
#include <unistd.h>

namespace
{
    std::terminate_handler s_PreviousTerminate = nullptr;
    const int s_ScriptModules[1] = {0};   // this build registers no script modules

    // Uncaught exceptions are logged with their call stack before the previous handler runs.
    void UncaughtExceptionHandler()
    {
        std::string name = "unknown", reason;
        if (std::exception_ptr e = std::current_exception())
        {
            try
            {
                std::rethrow_exception(e);
            }
            catch (const std::exception& ex)
            {
                name = typeid(ex).name();
                reason = ex.what();
            }
            catch (...)
            {
            }
        }
        void* frames[64];
        const int count = backtrace(frames, 64);
        std::string stack;
        if (char** symbols = backtrace_symbols(frames, count))
        {
            for (int i = 0; i < count; ++i)
                stack += std::string(symbols[i]) + "\n";
            std::free(symbols);
        }
        pal::PlatformLog("Uncaught exception: %s: %s\n", name.c_str(), reason.c_str());
        pal::PlatformLogLines(stack);
        if (s_PreviousTerminate)
            s_PreviousTerminate();
        std::abort();
    }

    std::string s_ScreenshotPath;
    // -scene-list: the scenes played one after another, each with the file its last frame goes to.
    struct ListedScene { std::string scene, png; };
    std::vector<ListedScene> s_SceneList;
    unsigned long long s_SceneFrames = 0;
    bool s_SceneListFailed = false;
    int s_DrawLast = 0;
    unsigned long long s_DrawnRefreshes = 0;
    // The last refresh that drew (none: the largest value), so a scenario's screenshot
    // knows whether the frame it would write is the screen's at its refresh.
    unsigned long long s_LastDrawnRefresh = ~0ULL;

    const char kUsage[] =
        "usage: orvan-player [-bundle DIR] [-frames N] [-window [-fixed-step]] [-paced] [-screen-width N] [-screen-height N] [-screenshot FILE] [-draw-last N] [-scenario FILE]\n"
        "                    [-first-scene PATH] [-scene-list FILE] [-launch FILE] [-console LINE]... [-audio-out FILE]\n"
        "                    [-social-fixture FILE] [-local-services ADDRESS:PORT]\n"
        "       [engine options]\n"
        "  -bundle DIR        the built game data (DIR/Data); default: the current folder\n"
        "  -first-scene PATH  start at this scene of the bundle's list (its path as built, Assets/Scenes/NAME.scene)\n"
        "  -scene-list FILE   headless, each line SCENE PNG: play each scene of the bundle's list (as -first-scene) for -frames\n"
        "                     refreshes, write its last frame to PNG, then load the next in its place (one start, many scenes)\n"
        "  -frames N          display refreshes to run (60 a second headless; default 300; 0: until the game quits)\n"
        "  -window            show the frames in a window (needs a display)\n"
        "  -fixed-step        with -window: the game's clock moves 1/60 s a refresh, as headless, and the window does not\n"
        "                     wait for the wall clock (as fast as it draws; a run replays as a headless one does)\n"
        "  -paced             headless: a refresh waits for its 1/60 s of the wall clock (the game's clock still moves 1/60 s\n"
        "                     a refresh), so a server or download the run waits on gets real time, not thousands of refreshes\n"
        "  -screen-width N    the screen's width in pixels, 1 to 8192, headless and in the window (default: the device's,\n"
        "                     else the project's default screen)\n"
        "  -screen-height N   the screen's height in pixels, 1 to 8192 (as -screen-width)\n"
        "  -screenshot FILE   when the player stops, write the last presented frame to FILE as a PNG\n"
        "  -draw-last N       with -frames, headless or -window -fixed-step: draw only the last N refreshes; the ones before\n"
        "                     run the whole loop but the cameras, the overlays and the present (a screenshot at the end\n"
        "                     needs only its own frames);\n"
        "                     a scenario's terminate step ends the run sooner once its frame is known\n"
        "  -scenario FILE     drive the player with the scripted steps in FILE; a step {\"frame\": F, \"do\": \"screenshot\",\n"
        "                     \"file\": PNG} writes the screen at refresh F (with -draw-last, the N refreshes before it draw)\n"
        "  -launch FILE       launch as for the notification or URL in FILE (JSON: localNotification, remoteNotification, url)\n"
        "  -console LINE      once the game is ready, run LINE in the debug console (repeatable; in order)\n"
        "  -audio-out FILE    write the whole audio mix to FILE (32-bit float stereo WAV)\n"
        "  -social-fixture FILE  the social network stand-in's answers (JSON: appIds, initialises, session, login, refresh, graph, pictures)\n"
        "  -local-services ADDRESS:PORT  a developer's stand-in server on this machine (127.0.0.1, localhost or [::1] and a port)\n"
        "                     takes the bundle's live services (/), message hosts (/live, /testing) and message service\n"
        "                     (/msg/live/, /msg/testing/); default: ORVAN_LOCAL_SERVICES where set\n"
        "  -verbose           also print the graphics driver's extension list and, at the end, the shaders whose GPU\n"
        "                     programs were compiled (at each shader's first use)\n"
        "engine options: -batchmode -automated -force-clamped -no-extensions -force-gfx-mt -force-gfx-st -force-gfx-direct\n"
        "  -force-gfx-jobs -debugallocator -logframeallocations -stackTraceLogType None|ScriptOnly|Full -vrmode NAME...\n"
        "  -netserver PORT    start a legacy-network server on 127.0.0.1:PORT before the first scene (0: a port the\n"
        "                     system picks, named by its \"Server started on port N\" line)\n"
        "  -netconnect ADDRESS:PORT  connect to a legacy-network server (an IPv4 address) before the first scene\n"
        "                     (several, comma-separated: a host's internal addresses, the first to answer a ping)\n"
        "  -masterserver ADDRESS:PORT  the master server legacy-network hosts register with and queries ask\n"
        "  -connectiontester ADDRESS:PORT  the connection tester of the legacy network's connection tests\n"
        "  -netproxy ADDRESS:PORT  relay the legacy network through this proxy (a server asks it for a relay port)\n"
        "  -facilitator ADDRESS:PORT  the NAT facilitator: a server keeps a connection to it, -natconnect asks it\n"
        "  -natconnect GUID   connect by NAT punch-through to the legacy-network server of this GUID (16 hex digits)\n"
        "  --help             print this and exit\n"
        "On a terminal a log line or warning prints as one line; errors keep their stack traces\n"
        "(-stackTraceLogType sets every kind). The summary counts passes of the player loop.\n"
        "Metal: the bundle's graphics API list names Metal first and ORVAN_METAL_STAND_IN selects the stand-in device:\n"
        "  gles (draws through OpenGL ES) or validating (checks the Metal rules, draws nothing); other values are refused\n";

    // The options the shell reads, each with one value.
    const char* const kValueOptions[] = {"bundle", "first-scene", "scene-list", "frames", "draw-last", "screen-width", "screen-height", "screenshot", "scenario", "launch", "console", "audio-out", "social-fixture",
                                         "local-services"};
    // The engine's and the player's switches; as the engine reads them, names ignore ASCII case and
    // the arguments after one, up to the next that begins with '-', are its values.
    const char* const kEngineOptions[] = {"window", "fixed-step", "paced", "verbose", "batchmode", "automated", "force-clamped", "no-extensions", "force-gfx-mt",
                                          "force-gfx-st", "force-gfx-direct", "force-gfx-jobs", "debugallocator", "logframeallocations",
                                          "stackTraceLogType", "vrmode", "runNativeTests", "netserver", "netconnect", "masterserver", "connectiontester",
                                          "netproxy", "facilitator", "natconnect"};

    bool SameName(const std::string& a, const char* b)
    {
        size_t i = 0;
        for (; i < a.size() && b[i]; ++i)
        {
            const char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
            const char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] - 'A' + 'a') : b[i];
            if (x != y)
                return false;
        }
        return i == a.size() && !b[i];
    }

    template <size_t N>
    bool IsOneOf(const std::string& name, const char* const (&names)[N])
    {
        for (const char* n : names)
            if (SameName(name, n))
                return true;
        return false;
    }

    // An unknown stand-in value would pick a device that draws nothing and still exit 0.
    bool MetalStandInSettingIsKnown()
    {
        const char* v = std::getenv("ORVAN_METAL_STAND_IN");
        if (!v || !*v || std::string(v) == "gles" || std::string(v) == "validating")
            return true;
        std::fprintf(stderr, "orvan-player: ORVAN_METAL_STAND_IN=%s is not a known value (gles, validating)\n", v);
        return false;
    }

    bool WantsHelp(int argc, const char* const* argv)
    {
        for (int i = 1; i < argc; ++i)
        {
            const std::string a = argv[i];
            if (a == "--help" || a == "-help" || a == "-h")
                return true;
        }
        return false;
    }

    std::string ScreenshotPath(int argc, const char* const* argv)
    {
        for (int i = 1; i + 1 < argc; ++i)
            if (std::string(argv[i]) == "-screenshot")
                return argv[i + 1];
        return std::string();
    }

    // The player's local stand-in server for the online services: the option, else the environment's.
    constexpr const char* kLocalServicesVariable = "ORVAN_LOCAL_SERVICES";
    std::string LocalServicesRefusal(const std::string& source, const std::string& value)
    {
        return source + " takes a loopback address and a port (127.0.0.1:PORT, localhost:PORT or [::1]:PORT), not \"" + value + "\"";
    }
    std::string LocalServicesSetting()
    {
        if (HasCommandLineOption("local-services"))
            return GetFirstCommandLineValue("local-services").c_str();
        const char* local = std::getenv(kLocalServicesVariable);
        return local ? local : "";
    }

    // A whole number from low to high, or -1.
    long long WholeNumber(const std::string& value, long long low, long long high = 1000000000LL)
    {
        char* end = nullptr;
        errno = 0;
        const long long n = std::strtoll(value.c_str(), &end, 10);
        if (value.empty() || !end || *end != 0 || errno != 0 || n < low || n > high)
            return -1;
        return n;
    }

    // The last good -draw-last value, 0 where there is none; other options' values are skipped
    // (a console line may begin with '-').
    int DrawLast(int argc, const char* const* argv)
    {
        int n = 0;
        for (int i = 1; i + 1 < argc; ++i)
        {
            const std::string a = argv[i] ? argv[i] : "";
            if (a.size() < 2 || a[0] != '-' || !IsOneOf(a.substr(1), kValueOptions))
                continue;
            const char* value = argv[++i] ? argv[i] : "";
            if (SameName(a.substr(1), "draw-last"))
                n = static_cast<int>(std::max(WholeNumber(value, 1), 0LL));
        }
        return n;
    }

    void WriteToFile(void* file, const void* bytes, size_t size) { std::fwrite(bytes, 1, size, static_cast<std::FILE*>(file)); }

    // The last frame the headless present kept, as a PNG (GL's bottom-up rows are what the encoder expects).
    bool WriteLastFrame(const std::string& path, const std::string& what = "last frame")
    {
        const pal::PresentedFrame& frame = pal::LastPresentedFrame();
        if (frame.width <= 0 || frame.height <= 0 || frame.rgba.size() < static_cast<size_t>(frame.width) * frame.height * 4)
        {
            std::printf("orvan-player: no frame was presented; %s not written\n", path.c_str());
            return false;
        }
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
        {
            std::printf("orvan-player: cannot write the screenshot to %s\n", path.c_str());
            return false;
        }
        const bool ok = EncodePNG(frame.rgba.data(), frame.width, frame.height, frame.width * 4, 4, f, &WriteToFile);
        const bool closed = std::fclose(f) == 0;
        if (!ok || !closed)
        {
            std::remove(path.c_str());
            std::printf("orvan-player: cannot write the screenshot to %s\n", path.c_str());
            return false;
        }
        std::printf("orvan-player: %s (%dx%d) written to %s\n", what.c_str(), frame.width, frame.height, path.c_str());
        return true;
    }

    void ReportLastFrameFigures();

    // A scenario's screenshot at the start of a refresh: the frame the refresh before it drew. One
    // that did not draw (-draw-last's undrawn refreshes) would leave an older frame: not written.
    void WriteScenarioScreenshot(const std::string& path, uint64_t refresh)
    {
        FinishGfxDeviceCommands();
        if (refresh == 0 || s_LastDrawnRefresh != refresh - 1)
            std::printf("orvan-player: refresh %llu did not draw; screenshot %s not written\n", static_cast<unsigned long long>(refresh), path.c_str());
        else if (WriteLastFrame(path, "the frame at refresh " + std::to_string(refresh)))
            ReportLastFrameFigures();
        std::fflush(stdout);
    }

    // Engine console output through the platform log, for when standard output
    // goes nowhere a user sees. A message is written whole up to a bound, and a
    // longer one is cut there but keeps its line end, so the next message
    // starts on a line of its own.
    constexpr size_t kConsoleMessageLimit = 64 * 1024;

    bool ConsoleToPlatformLog(int, const char* format, va_list args)
    {
        va_list measure;
        va_copy(measure, args);
        const int needed = std::vsnprintf(nullptr, 0, format, measure);
        va_end(measure);
        if (needed < 0)
            return false;
        std::string text(static_cast<size_t>(needed) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(needed));
        const bool endsLine = !text.empty() && text.back() == '\n';
        if (text.size() > kConsoleMessageLimit)
        {
            const size_t cut = text.size() - kConsoleMessageLimit;
            text.resize(kConsoleMessageLimit);
            text += " ... (" + std::to_string(cut) + " more bytes)";
            if (endsLine)
                text += '\n';
        }
        pal::PlatformLogLines(text);
        return false;
    }

    // Reads -scene-list's file: a line a scene, its path as built and the PNG its last frame goes
    // to, split at the first space; blank lines are skipped. Empty with the reason on error.
    std::vector<ListedScene> ReadSceneList(const std::string& path, std::string* error)
    {
        std::vector<ListedScene> list;
        std::FILE* f = std::fopen(path.c_str(), "r");
        if (!f)
        {
            *error = "cannot read the scene list " + path;
            return list;
        }
        std::string line;
        int number = 0;
        for (int c = std::fgetc(f);; c = std::fgetc(f))
        {
            if (c != EOF && c != '\n')
            {
                line += static_cast<char>(c);
                continue;
            }
            ++number;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.find_first_not_of(" \t") != std::string::npos)
            {
                const size_t space = line.find(' ');
                if (space == std::string::npos || space == 0 || space + 1 >= line.size())
                {
                    *error = path + " line " + std::to_string(number) + ": expected SCENE PNG, not \"" + line + "\"";
                    list.clear();
                    break;
                }
                list.push_back({line.substr(0, space), line.substr(space + 1)});
            }
            line.clear();
            if (c == EOF)
                break;
        }
        std::fclose(f);
        if (list.empty() && error->empty())
            *error = "the scene list " + path + " names no scene";
        return list;
    }

    // What the last presented frame drew, after its file's line.
    void ReportLastFrameFigures()
    {
        const PresentedFrameFigures& f = GetLastPresentedFrameFigures();
        std::printf("orvan-player: last frame drew %d draw calls, %d batches, %d set-pass calls, %d triangles\n", f.drawCalls, f.batches,
                    f.setPassCalls, f.triangles);
    }

    // A series scene's report: what loaded, where its last frame went.
    void ReportListedScene(size_t index, const std::string& level, const std::string& error)
    {
        const ListedScene& s = s_SceneList[index];
        if (error.empty())
            std::printf("orvan-player: scene %zu of %zu \"%s\" loaded (%s)\n", index + 1, s_SceneList.size(), level.c_str(), s.scene.c_str());
        else
            std::printf("orvan-player: scene %zu of %zu \"%s\" not loaded: %s\n", index + 1, s_SceneList.size(), s.scene.c_str(), error.c_str());
        std::fflush(stdout);
    }

    // At the refresh that ends a series scene's frames: its last frame to its file, then the next scene.
    void SceneListRefresh(uint64_t refresh)
    {
        pal::Application& app = pal::Application::Shared();
        if (refresh == 0)
        {
            app.SetRunLength(static_cast<int>(s_SceneFrames * s_SceneList.size()));
            ReportListedScene(0, PlayerFirstSceneLoaded(), PlayerFirstSceneError());
            if (!PlayerFirstSceneError().empty())
            {
                s_SceneListFailed = true;
                app.Stop(0);
            }
            return;
        }
        if (refresh % s_SceneFrames != 0)
            return;
        const size_t next = static_cast<size_t>(refresh / s_SceneFrames);
        if (next >= s_SceneList.size())
            return;
        // A threaded device presents on its worker: the frame is there once its commands are done.
        FinishGfxDeviceCommands();
        if (WriteLastFrame(s_SceneList[next - 1].png))
            ReportLastFrameFigures();
        std::string level, error;
        PlayerLoadListedScene(s_SceneList[next].scene, &level, &error);
        ReportListedScene(next, level, error);
        if (OrvanAppController* controller = GetAppController(); controller && error.empty())
            controller->RunFirstFrames();
        if (!error.empty())
        {
            s_SceneListFailed = true;
            app.Stop(0);
        }
    }

    // The summary says what happened to the first scene; then the screenshot, if asked for.
    void ReportRun()
    {
        const std::string& scene = PlayerFirstSceneLoaded();
        const std::string& sceneError = PlayerFirstSceneError();
        std::string summary;
        if (!scene.empty())
            summary = "\"" + scene + "\" loaded" + (PlayerFirstScenePath().empty() ? "" : " (" + PlayerFirstScenePath() + ")");
        else if (!sceneError.empty())
            summary = "\"" + (HasCommandLineOption("first-scene") ? PlayerFirstScenePath() : std::string(kFirstLevelFile)) + "\" not loaded: " + sceneError;
        else
            summary = "not loaded (this build has no scene loader yet)";
        std::printf("orvan-player: %llu frames run; first scene %s\n", PlayerLoopPassCount(), summary.c_str());
        // What a frame is: a refresh runs the loop once at 60 frames a second, every second refresh at 30.
        std::printf("orvan-player: a frame is a pass of the player loop: %llu display refreshes ran, at the game's %d frames a second, "
                    "and the launch ran passes of its own\n",
                    static_cast<unsigned long long>(pal::Application::Shared().RefreshesRun()), PlayerGetTargetFrameRate());
        if (s_DrawLast > 0)
            std::printf("orvan-player: -draw-last %d: %llu of the display refreshes drew\n", s_DrawLast, s_DrawnRefreshes);
        if (HasCommandLineOption("verbose"))
        {
            std::string names;
            const std::vector<std::string> compiled = Shader::GetCompiledShaderNames();
            for (const std::string& name : compiled)
                names += (names.empty() ? ": " : ", ") + name;
            std::printf("orvan-player: GPU programs compiled for %zu of the %zu shaders parsed%s\n", compiled.size(), Shader::GetParsedShaderCount(),
                        names.c_str());
        }
        if (!s_ScreenshotPath.empty())
        {
            if (WriteLastFrame(s_ScreenshotPath))
                ReportLastFrameFigures();
        }
        std::fflush(stdout);
    }
}

std::string CheckPlayerCommandLine(int argc, const char* const* argv)
{
    // -scene-list writes a frame a scene and draws each scene's every refresh: it names the
    // scenes and the files itself, headless.
    bool sceneList = false, framesZero = false;
    std::string clash;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i] ? argv[i] : "";
        if (a.size() < 2 || a[0] != '-')
            return "unexpected argument \"" + a + "\"";
        const std::string name = a.substr(1);
        if (IsOneOf(name, kValueOptions))
        {
            if (i + 1 >= argc)
                return a + " needs a value";
            const std::string value = argv[++i];
            if (SameName(name, "scene-list"))
                sceneList = true;
            else if (SameName(name, "first-scene") || SameName(name, "screenshot") || SameName(name, "draw-last"))
                clash = a;
            if (SameName(name, "frames"))
                framesZero = WholeNumber(value, 0) == 0;
            if (SameName(name, "local-services") && !ParseLocalServicesAddress(value))
                return LocalServicesRefusal(a, value);
            if (SameName(name, "frames") && WholeNumber(value, 0) < 0)
                return "-frames takes a whole number from 0 to 1000000000, not \"" + value + "\"";
            if (SameName(name, "draw-last") && WholeNumber(value, 1) < 0)
                return "-draw-last takes a whole number from 1 to 1000000000, not \"" + value + "\"";
            if ((SameName(name, "screen-width") || SameName(name, "screen-height")) && WholeNumber(value, 1, pal::kMaxScreenPixels) < 0)
                return a + " takes a number of pixels from 1 to " + std::to_string(pal::kMaxScreenPixels) + ", not \"" + value + "\"";
            else if (value.empty())
                return a + " needs a value";
            continue;
        }
        if (!IsOneOf(name, kEngineOptions))
            return "unknown option \"" + a + "\"";
        if (SameName(name, "window"))
            clash = a;
        while (i + 1 < argc && argv[i + 1] && argv[i + 1][0] != '-')
            ++i;
    }
    if (sceneList && !clash.empty())
        return "-scene-list cannot be used with " + clash;
    if (const char* local = std::getenv(kLocalServicesVariable); local && *local && !ParseLocalServicesAddress(local))
        return LocalServicesRefusal(kLocalServicesVariable, local);
    if (sceneList && framesZero)
        return "-scene-list needs -frames of 1 or more (each scene's refreshes)";
    return std::string();
}

namespace
{
    // A scenario's steps may wait for a line the game logs (a screen shown after a load
    // whose length in frames is the machine's business).
    void NoteLoggedLine(const char* message, const char*, int, bool isMainThread)
    {
        if (isMainThread && message)
            pal::Application::Shared().NoteLogLine(message);
    }
}

void PlayerProgramSetUp(int argc, const char* const* argv)
{
    s_PreviousTerminate = std::set_terminate(&UncaughtExceptionHandler);
    UpdateIOSVersionFlags();

    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (std::ftell(stdout) < 0)
        SetConsoleCallback(&ConsoleToPlatformLog);

    PlayerSetCommandLine(argc, argv);
    // Checked with the command line (CheckPlayerCommandLine); a test program's cases each start clear.
    ClearLocalServicesAddress();
    if (const std::string local = LocalServicesSetting(); !local.empty())
        SetLocalServicesAddress(local);
    // A person reading a terminal gets one line a message; a file (tests, CI) keeps the traces,
    // and -stackTraceLogType decides for itself.
    if ((isatty(STDOUT_FILENO) || isatty(STDERR_FILENO)) && !HasCommandLineOption("stackTraceLogType"))
        SetConsoleTerseBelowErrors(true);
    pal::PlatformLog("-> registered mono modules %p\n", static_cast<const void*>(s_ScriptModules));
    std::signal(SIGPIPE, SIG_IGN);
    // Once: a test program sets the player up for each of its cases.
    if (!GetEngineCallbacks().logMessage.IsRegistered(&NoteLoggedLine))
        GetEngineCallbacks().logMessage.Register(&NoteLoggedLine);

    InstallGfxDevice();
    // The plugins' named messages wait in the engine's queue for the next frame.
    pal::SetPluginMessageSink(&SendNativeMessage);
    s_ScreenshotPath = ScreenshotPath(argc, argv);
    if (!s_ScreenshotPath.empty())
        pal::SetPresentCapture(true);
    s_DrawLast = DrawLast(argc, argv);
    s_DrawnRefreshes = 0;
    s_LastDrawnRefresh = ~0ULL;
    pal::Application::Shared().SetScreenshotWriter(&WriteScenarioScreenshot);
    s_SceneList.clear();
    s_SceneListFailed = false;

    RegisterOrvanAppControllerClass();
    // The game's delegate replaces the shell's before the application object is made.
    RegisterGameAppDelegateClass();
    RegisterGameNativeEntryPoints();
    RegisterNativeHelpers();
}

bool RefreshDraws(int drawLast, unsigned long long refresh, unsigned long long refreshes, unsigned long long nextShot, bool virtualClock)
{
    const unsigned long long n = drawLast > 0 ? static_cast<unsigned long long>(drawLast) : 0;
    return drawLast <= 0 || !virtualClock || refreshes == 0 || refresh + n >= refreshes || (nextShot > refresh && refresh + n >= nextShot);
}

bool PlayerRefreshDraws(unsigned long long refresh, unsigned long long refreshes, unsigned long long nextShot, bool virtualClock)
{
    // A screenshot step writes what the present kept: keep it from the first refresh on.
    if (pal::Application::Shared().ScenarioTakesScreenshots() && !pal::IsPresentCaptureOn())
        pal::SetPresentCapture(true);
    const bool draws = RefreshDraws(s_DrawLast, refresh, refreshes, nextShot, virtualClock);
    if (draws)
    {
        ++s_DrawnRefreshes;
        s_LastDrawnRefresh = refresh;
    }
    return draws;
}

int PlayerMain(int argc, const char* const* argv)
{
    if (WantsHelp(argc, argv))
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!MetalStandInSettingIsKnown())
        return 2;
    const std::string refused = CheckPlayerCommandLine(argc, argv);
    if (!refused.empty())
    {
        std::fprintf(stderr, "orvan-player: %s\n%s", refused.c_str(), kUsage);
        return 2;
    }
    PlayerProgramSetUp(argc, argv);
    if (HasCommandLineOption("social-fixture"))
    {
        if (const std::optional<std::string> error = pal::SocialKit::Shared().LoadFixture(GetFirstCommandLineValue("social-fixture").c_str()))
        {
            std::fprintf(stderr, "orvan-player: %s\n", error->c_str());
            return 2;
        }
    }
    if (HasCommandLineOption("scene-list"))
    {
        std::string error;
        s_SceneList = ReadSceneList(GetFirstCommandLineValue("scene-list").c_str(), &error);
        const pal::ShellOptions options = pal::ParseShellOptions(argc, argv);
        s_SceneFrames = static_cast<unsigned long long>(options.frames);
        if (error.empty() && s_SceneFrames * s_SceneList.size() > 1000000000ULL)
            error = "-frames " + std::to_string(s_SceneFrames) + " for " + std::to_string(s_SceneList.size()) + " scenes is over 1000000000 refreshes";
        if (!error.empty())
        {
            std::fprintf(stderr, "orvan-player: %s\n%s", error.c_str(), kUsage);
            return 2;
        }
        SetPlayerFirstSceneChoice(s_SceneList.front().scene);
        s_ScreenshotPath = s_SceneList.back().png;
        pal::SetPresentCapture(true);
        pal::Application::Shared().SetRefreshObserver(&SceneListRefresh);
    }
    // A script's quit ends the process from inside a frame: the same report then.
    SetPlayerExitReport([](int) { ReportRun(); });
    const int status = pal::ApplicationMain(argc, argv, AppControllerClassName());
    SetPlayerExitReport(nullptr);
    pal::Application::Shared().SetRefreshObserver(nullptr);
    // A series that stopped early has no last scene's frame to write.
    if (s_SceneListFailed)
        s_ScreenshotPath.clear();
    ReportRun();
    // A first scene that did not load fails the run.
    if (status == 0 && (!PlayerFirstSceneError().empty() || s_SceneListFailed))
        return 1;
    // The game asked to end with a status of its own (a start-up that could not complete).
    if (status == 0 && PlayerExitStatus() != 0)
        return PlayerExitStatus();
    return status;
}

// OrvanEngine.Application through its script class and the player's bindings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

#include "Platform/Foundation/Folders.h"
#include "Platform/Helpers/DeviceInfo.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/Tests/TempFolder.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Settings/InputManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/ScriptBindings/PlayerBindings.h"
#include "Runtime/Player/Screenshot.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Application.h"

using namespace OrvanEngine;

namespace
{
class ScriptApplication : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The variable has to be set before the caches are reset, so that the next question about
        // a folder is answered from this test's home. TearDown clears the caches again so that no
        // path into this folder reaches a later test.
        setenv("ORVAN_HOME", home.Path().c_str(), 1);
        pal::ResetFolderCache();
        ResetDeviceInfoCaches();
        RegisterPlayerInternalCalls();
    }
    void TearDown() override
    {
        unsetenv("ORVAN_HOME");
        pal::ResetFolderCache();
        ResetDeviceInfoCaches();
    }
    TempFolder home;
};

bool IsFolder(const std::string& path)
{
    // A path that does not exist makes stat fail and counts as no folder. Links are followed, so a
    // link to a folder counts as one.
    struct stat st = {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

TEST_F(ScriptApplication, AnswersThePlatformsFixedValues)
{
    EXPECT_EQ(Application::get_platform(), RuntimePlatform::IPhonePlayer);
    EXPECT_EQ(ToUTF8(Application::get_orvanVersion()), "5.4.2f2");
    EXPECT_TRUE(Application::get_isPlaying());
    EXPECT_FALSE(Application::get_isEditor());
    EXPECT_FALSE(Application::get_isBatchMode()) << "no -batchmode among the test's options";
    const std::string data = ToUTF8(Application::get_dataPath());
    // Only the last five characters are compared, since what comes before "/Data" depends on where
    // the test runs.
    EXPECT_EQ(data.substr(data.size() - 5), "/Data");
    EXPECT_EQ(ToUTF8(Application::get_streamingAssetsPath()), data + "/Raw");
}

TEST_F(ScriptApplication, UserFoldersAreCreatedOnFirstAsk)
{
    const std::string documents = ToUTF8(Application::get_persistentDataPath());
    const std::string caches = ToUTF8(Application::get_temporaryCachePath());
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the path begins with the test's home.
    EXPECT_EQ(documents.rfind(home.Path(), 0), 0u) << documents;
    EXPECT_EQ(caches.rfind(home.Path(), 0), 0u) << caches;
    EXPECT_NE(documents, caches);
    // Nothing in the test makes these folders; asking for the paths above was enough.
    EXPECT_TRUE(IsFolder(documents));
    EXPECT_TRUE(IsFolder(caches));
}

TEST_F(ScriptApplication, TheTargetFrameRateReachesTheShell)
{
    Application::set_targetFrameRate(24);
    EXPECT_EQ(GetTargetFrameRate(), 24);
    EXPECT_EQ(PlayerGetTargetFrameRate(), 24);
    Application::set_targetFrameRate(-1);
    // A rate of -1 stands for no choice by the script, and the shell then answers 30.
    EXPECT_EQ(PlayerGetTargetFrameRate(), 30);
}

TEST_F(ScriptApplication, AScreenshotAskedForByScriptCodeIsWhatTheFramesEndCaptures)
{
    Application::CaptureScreenshot("");
    EXPECT_FALSE(Screenshot::IsCapturePending()) << "no file named, nothing asked for";
    Application::CaptureScreenshot(home.Path() + "/shot.png", 2);
    EXPECT_TRUE(Screenshot::IsCapturePending());
    // The capture takes the request: without a screen there is nothing to read, and the request is gone.
    LogCapture log;
    Screenshot::CaptureIfRequested();
    EXPECT_TRUE(log.ExpectMessages({"Failed to capture screen shot"}));
    EXPECT_FALSE(Screenshot::IsCapturePending());
}

TEST_F(ScriptApplication, QuitSetsTheInputManagersQuitFlag)
{
    // The input manager's class must be registered before an object of it can be created below.
    InitializeLoadingModuleClasses();
    Application::Quit();   // no input manager yet: nothing to set
    InputManager* input = CreateObjectFromCode<InputManager>();
    SetManager(kInputManager, input);
    EXPECT_FALSE(input->ShouldQuit());
    Application::Quit();
    EXPECT_TRUE(input->ShouldQuit());
    // The manager slot is emptied before the object is destroyed, so it never points at a dead
    // manager.
    SetManager(kInputManager, nullptr);
    DestroyObject(input);
}

TEST_F(ScriptApplication, ExternalCallsAreOnlyLoggedAsCallTexts)
{
    // One argument for each rule of the text: numbers stand bare, strings are quoted with quotes
    // and newlines escaped, the carriage return is dropped, and null is written as a word. A
    // character is quoted like a string, as "x", but a lone quote character becomes just a
    // backslash and a quote.
    auto args = Array<Ref<ScriptObject>>::From({BoxValue<int32_t>(3), String::New("say \"hi\"\nnow\r"), nullptr, BoxValue<double>(0.5),
                                                BoxValue<char16_t>(u'"'), BoxValue<char16_t>(u'x')});
    Ref<Array<Ref<ScriptObject>>> nested = Array<Ref<ScriptObject>>::From({BoxValue<int64_t>(-7), String::New("a\\b")});
    // The inner array is passed as a single object, so it is one argument and is written in
    // brackets, [-7,"a\\b"], instead of being spread into two.
    auto withList = Array<Ref<ScriptObject>>::From({Ref<ScriptObject>(nested)});
    struct Case
    {
        std::string text, expected;
    };
    const Case cases[] = {
        {Application::ExternalCallText("f", args), "f(3,\"say \\\"hi\\\"\\nnow\",null,0.5,\\\",\"x\");"},
        {Application::ExternalCallText("g", withList), "g([-7,\"a\\\\b\"]);"},
        {Application::ExternalCallText("h", Array<Ref<ScriptObject>>::From({})), "h();"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected);

    LogCapture log;
    // ExternalEval adds a semicolon only where it is needed: "run()" gains one, "run();" keeps its
    // own, and an empty script stays empty. The text "%s%n" must come out as it went in, which
    // shows that it is not used as a format.
    Application::ExternalCall("h", Array<Ref<ScriptObject>>::From({}));
    Application::ExternalEval(String::New("run()"));
    Application::ExternalEval(String::New("run();"));
    Application::ExternalEval(String::New(""));
    Application::ExternalEval(String::New("%s%n"));
    EXPECT_TRUE(log.ExpectMessages({"External Call: h();", "External Call: run();", "External Call: run();", "External Call: ",
                                    "External Call: %s%n;"}));
    EXPECT_THROW(Application::ExternalEval(nullptr), NullReferenceException);
    // A null argument array throws, unlike the empty array above, which gives "h();".
    EXPECT_THROW(Application::ExternalCallText("f", nullptr), NullReferenceException);
}

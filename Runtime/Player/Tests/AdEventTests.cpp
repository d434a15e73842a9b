// The advertisement views' events as script code hears them: marked by the
// platform, delivered once a frame through the script class's by-name entry
// points; and the device identifiers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectsClasses.h"
#include "Runtime/Player/PlatformEvents.h"
#include "Runtime/Player/ScriptBindings/PlayerBindings.h"
#include "Runtime/Scripting/Bindings/AppStateBindings.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/DebugBindings.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/iOSAds.h"
#include "ScriptApi/iOSDevice.h"

using namespace OrvanEngine;
using namespace OrvanEngine::iOS;

namespace
{
// The player's invoker without its scripting-runtime check (the runtime is not
// started here): the class by name, its static method by name, one invocation.
void InvokeByName(const char* nameSpace, const char* className, const char* method)
{
    // The lookup is given no image, only the two names. A name that finds no class, like a method
    // that is not found below, ends the call quietly, so a misspelt entry point shows up as an
    // event that is never heard.
    if (ScriptingClassPtr klass = ScriptingClassFromName(nullptr, nameSpace, className))
    {
        ScriptingInvocation invocation(klass, method);
        if (invocation.method)
            invocation.Invoke();
    }
}

// Subscriber lists, pending event marks, the by-name invoker and the identifier callback are
// static and outlive a test. They are therefore cleared on both sides: SetUp guards against what
// earlier tests left, TearDown against handing on handlers that point into a finished test.
class AdEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A function-local static runs its initialiser once per process, so the registrations are
        // made by the first test and shared by the later ones. The class lookup inside also allows
        // for another fixture having registered the script classes already.
        static const bool s_Ready = [] {
            // Script classes and internal calls only: no engine objects are made here.
            if (!FindClassInImage(FindScriptImage(kEngineImageName), "OrvanEngine", "GameObject"))
                RegisterOrvanEngineScriptClasses();
            RegisterPlayerInternalCalls();
            RegisterDebugBindings();
            RegisterDeviceBindings();
            return true;
        }();
        (void)s_Ready;
        // Delivery reaches the script classes through this pointer, so it has to be set before a
        // test calls DeliverDeferredPlatformEvents.
        SetStaticScriptMethodInvoker(&InvokeByName);
        ResetDeferredPlatformEvents();
        ADBannerView::RemoveAllHandlers();
        ADInterstitialAd::RemoveAllHandlers();
    }
    void TearDown() override
    {
        ADBannerView::RemoveAllHandlers();
        ADInterstitialAd::RemoveAllHandlers();
        ResetDeferredPlatformEvents();
        SetStaticScriptMethodInvoker(nullptr);
        // The callback captures the test's local vector by reference. That vector is gone once the
        // test body returns, so a later identifier read would write through a dangling reference
        // if this stayed set.
        Application::advertisingIdentifierCallback() = nullptr;
    }
};
} // namespace

// Three marks of two kinds are made before the first delivery: loaded twice, viewed once. The list
// then holds one "loaded", because a mark is a flag for the frame and not a count.
TEST_F(AdEvents, AnEventMarkedTwiceInAFrameRunsOnceAndAnUnheardOneIsConsumed)
{
    std::vector<std::string> heard;
    ADBannerView::add_onBannerWasLoaded([&] { heard.push_back("loaded"); });
    NotifyBannerWasLoaded();
    NotifyBannerWasLoaded();
    NotifyInterstitialWasViewed();   // nobody listens
    DeliverDeferredPlatformEvents();
    EXPECT_EQ(heard, std::vector<std::string>({"loaded"}));
    ADInterstitialAd::add_onInterstitialWasViewed([&] { heard.push_back("viewed"); });
    // With no new mark since the last delivery, the list must stay at one entry. That covers both
    // kinds: "loaded" is not repeated and "viewed" is not kept for its late subscriber.
    DeliverDeferredPlatformEvents();   // the unheard one did not wait for a listener
    EXPECT_EQ(heard, std::vector<std::string>({"loaded"}));
}

// The raising handler is added first, so the second one on the same list shows where the list
// stops. The two other events show that the exception is caught per event and does not leave the
// delivery call.
TEST_F(AdEvents, ARaisingSubscriberEndsItsListButNotTheFramesOtherEvents)
{
    std::vector<std::string> heard;
    ADBannerView::add_onBannerWasLoaded([] { RaiseOrvanException("%s", "the banner handler failed"); });
    ADBannerView::add_onBannerWasLoaded([&] { heard.push_back("second loaded handler"); });
    ADBannerView::add_onBannerFailedToLoad([&] { heard.push_back("failed"); });
    ADInterstitialAd::add_onInterstitialWasLoaded([&] { heard.push_back("interstitial loaded"); });
    NotifyBannerWasLoaded();
    NotifyBannerFailedToLoad();
    NotifyInterstitialWasLoaded();
    {
        LogCapture log;
        DeliverDeferredPlatformEvents();
        // A lower bound, so the test does not depend on how many log entries one report takes.
        EXPECT_GE(log.Count(), 1u);   // the raise, reported
    }
    // The order is checked too: the banner's failure comes before the interstitial's load.
    EXPECT_EQ(heard, std::vector<std::string>({"failed", "interstitial loaded"}));
}

TEST_F(AdEvents, TheAdvertisingIdentifierTellsTheCallbackOnEveryReadAndTheVendorsStays)
{
    std::vector<std::string> told;
    Application::advertisingIdentifierCallback() = [&](Ref<String> id, bool, Ref<String> error) {
        // The identifier may be null, and converting it unchecked would fail, so it is written as
        // "(null)" here and in the comparison text below.
        told.push_back((id ? ToUTF8(id) : std::string("(null)")) + "|" + ToUTF8(error));
    };
    const Ref<String> first = Device::get_advertisingIdentifier();
    const Ref<String> second = Device::get_advertisingIdentifier();
    const std::string text = first ? ToUTF8(first) : std::string("(null)");
    EXPECT_EQ(told, std::vector<std::string>({text + "|", text + "|"}));
    EXPECT_EQ(second ? ToUTF8(second) : std::string("(null)"), text);
    // The value differs between devices, so two reads are compared with each other and not with a
    // fixed text.
    EXPECT_EQ(ToUTF8(Device::get_vendorIdentifier()), ToUTF8(Device::get_vendorIdentifier()));
    EXPECT_FALSE(ToUTF8(Device::get_vendorIdentifier()).empty());
}

TEST_F(AdEvents, TheNoBackupFlagOnlyMarksTheGivenPath)
{
    // mkdtemp writes the generated name over the X characters, so this must be a writable array
    // and not a pointer to a literal. The folder is made under the current working directory.
    char folderTemplate[] = "nobackup-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string folder = folderTemplate;
    const std::string file = folder + "/save.dat";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // A missing file stays missing, and a path that reads as a command is only a
    // path: neither needs a file system that keeps attributes.
    const std::string missing = folder + "/none.dat";
    // If this path were ever pasted into a shell command, the substitution would run and create
    // "ran" in the folder. The check for that file below is what tells a plain path from an
    // executed one.
    const std::string command = folder + "/$(touch " + folder + "/ran)";
    Device::SetNoBackupFlag(missing);
    Device::SetNoBackupFlag(command);
    struct stat st{};
    EXPECT_NE(stat(missing.c_str(), &st), 0);
    EXPECT_NE(stat((folder + "/ran").c_str(), &st), 0);
    EXPECT_NE(stat(command.c_str(), &st), 0);

    // Starting at 0 makes the later comparison with 1 prove that the byte came from the attribute.
    char v = 0;
    Device::SetNoBackupFlag(file);
    // getxattr returns the number of bytes read, so 1 means the one-byte value is there.
    // GTEST_SKIP returns from the test at once, which is why the file and folder are removed
    // before it.
    if (getxattr(file.c_str(), "user.com.apple.MobileBackup", &v, 1) != 1)
    {
        std::remove(file.c_str());
        rmdir(folder.c_str());
        GTEST_SKIP() << "this file system keeps no user attributes";
    }
    EXPECT_EQ(v, 1);
    // The folder itself was left alone.
    EXPECT_LT(getxattr(folder.c_str(), "user.com.apple.MobileBackup", &v, 1), 0);
    // The file goes first, since rmdir removes only an empty folder.
    std::remove(file.c_str());
    rmdir(folder.c_str());
}

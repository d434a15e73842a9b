// Advertisement banners and interstitials over the platform's views, with injected
// load, failure and action events: placement, the engine's pause, the deferred
// script events and the interstitial's reloads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Orvan/AdBanner.h"
#include "Platform/Shell/RunLoop.h"
#include "Runtime/Player/PlatformEvents.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/TouchInput.h"

namespace
{
std::vector<std::string> g_AdLog;

void RecordAdMessage(const char* message, const bool* argument)
{
    g_AdLog.push_back(std::string(message) + (argument ? (*argument ? " true" : " false") : ""));
}

void RecordAdEvent(const char*, const char* cls, const char* method) { g_AdLog.push_back(std::string(cls) + "." + method); }

class AdViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_AdLog.clear();
        parent = std::make_shared<pal::View>(pal::Rect{{0, 0}, {320, 480}});
        GetPlayerEngineServices().sendMessageToEveryone = &RecordAdMessage;
        SetStaticScriptMethodInvoker(&RecordAdEvent);
        ResetDeferredPlatformEvents();
    }
    void TearDown() override
    {
        pal::RunLoop::Main().RunPending();
        GetPlayerEngineServices().sendMessageToEveryone = nullptr;
        SetStaticScriptMethodInvoker(nullptr);
        ResetDeferredPlatformEvents();
    }
    static pal::Point Centre(const pal::View& v)
    {
        const pal::Rect f = v.Frame();
        return {f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2};
    }
    std::vector<std::string> Frame()
    {
        DeliverDeferredPlatformEvents();
        std::vector<std::string> r = g_AdLog;
        g_AdLog.clear();
        return r;
    }
    std::shared_ptr<pal::View> parent;
};
} // namespace

TEST_F(AdViews, BannersArePlacedByTheirCodeAndTypeAndHiddenBelowTheScreen)
{
    // (type, code, user centre) -> centre once shown; B is 320 x 50 (banner) or 300 x 250.
    const struct
    {
        int type, layout;
        pal::Point user;
        pal::Point centre;
    } cases[] = {
        {pal::kAdTypeBanner, 0, {}, {160, 25}},                 // top, centred
        {pal::kAdTypeBanner, 1, {}, {160, 455}},                // bottom, centred
        {pal::kAdTypeBanner, 5, {}, {160, 455}},                // horizontal bits ignored
        {pal::kAdTypeBanner, 2, {}, {160, 25}},                 // only bit 0 counts
        {pal::kAdTypeBanner, -1, {40, 300}, {160, 300}},        // manual: y only
        {pal::kAdTypeMediumRect, 1, {}, {150, 355}},            // bottom-left corner
        {pal::kAdTypeMediumRect, 4, {}, {170, 125}},            // top-right
        {pal::kAdTypeMediumRect, 10, {}, {160, 240}},           // centre
        {pal::kAdTypeMediumRect, 15, {70, 90}, {70, 90}},       // both from the user centre
        {pal::kAdTypeMediumRect, -1, {100, 200}, {100, 200}},   // manual
    };
    for (const auto& c : cases)
    {
        OrvanADBanner banner(parent, c.layout, c.type);
        pal::AdBannerView* b = banner.View();
        ASSERT_EQ(b->Superview(), parent.get());
        // Not shown: out of sight, P's height + B's height (B still had P's size).
        EXPECT_DOUBLE_EQ(Centre(*b).y, 480 + 480);
        EXPECT_FALSE(banner.AdVisible());
        banner.PositionForUserLayout(c.user);
        banner.ShowBanner(true);
        EXPECT_TRUE(banner.AdVisible());
        EXPECT_DOUBLE_EQ(Centre(*b).x, c.centre.x) << c.type << " " << c.layout;
        EXPECT_DOUBLE_EQ(Centre(*b).y, c.centre.y) << c.type << " " << c.layout;
        banner.ShowBanner(false);
        EXPECT_DOUBLE_EQ(Centre(*b).y, 480 + b->Frame().size.height);
    }
    pal::RunLoop::Main().RunPending();
    EXPECT_TRUE(parent->Subviews().empty());   // each banner left its parent after release
}

TEST_F(AdViews, BannerEventsPauseReportAndMoveItOutOfSight)
{
    OrvanADBanner banner(parent, 1);
    banner.ShowBanner(true);
    pal::AdBannerView* b = banner.View();
    b->InjectLoad();
    EXPECT_EQ(Frame(), std::vector<std::string>({"ADBannerView.FireBannerWasLoaded"}));

    // An action inside the application pauses; its end resumes and reports the click.
    EXPECT_TRUE(b->InjectActionBegin(false));
    b->InjectActionFinish();
    EXPECT_EQ(Frame(), std::vector<std::string>({"OnApplicationPause true", "OnApplicationPause false", "ADBannerView.FireBannerWasClicked"}));
    // One that leaves the application does not pause, but its end still resumes.
    EXPECT_TRUE(b->InjectActionBegin(true));
    b->InjectActionFinish();
    EXPECT_EQ(Frame(), std::vector<std::string>({"OnApplicationPause false", "ADBannerView.FireBannerWasClicked"}));

    testing::internal::CaptureStdout();
    b->InjectFailure("no fill");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ADBannerView error: no fill\n");
    EXPECT_FALSE(banner.AdVisible());
    EXPECT_DOUBLE_EQ(Centre(*b).y, 480 + 50);
    EXPECT_EQ(Frame(), std::vector<std::string>({"ADBannerView.FireBannerFailedToLoad"}));

    // Orientation changes hide it meanwhile and place it again.
    banner.ShowBanner(true);
    pal::NotificationCenter::Default().Post(kOrvanInterfaceWillChangeOrientation, nullptr);
    EXPECT_TRUE(b->hidden);
    parent->SetFrame(pal::Rect{{0, 0}, {480, 320}});
    pal::NotificationCenter::Default().Post(kOrvanInterfaceDidChangeOrientation, nullptr);
    EXPECT_FALSE(b->hidden);
    EXPECT_DOUBLE_EQ(Centre(*b).x, 240);
    EXPECT_DOUBLE_EQ(Centre(*b).y, 320 - 25);
}

TEST_F(AdViews, InterstitialsPauseWhileShownAndReloadAsAsked)
{
    auto root = std::make_shared<OrvanDefaultViewController>();
    root->SetView(std::make_shared<pal::View>());
    {
        OrvanInterstitialAd ad(root, false);
        pal::AdInterstitial* first = ad.Interstitial();
        ASSERT_NE(first, nullptr);
        EXPECT_FALSE(ad.Show());   // nothing loaded yet
        first->InjectLoad();
        EXPECT_EQ(Frame(), std::vector<std::string>({"ADInterstitialAd.FireInterstitialWasLoaded"}));
        ASSERT_TRUE(ad.Show());
        EXPECT_NE(root->PresentedViewController(), nullptr);
        EXPECT_TRUE(first->InjectActionBegin(false));
        first->InjectActionFinish();
        EXPECT_EQ(root->PresentedViewController(), nullptr);
        EXPECT_EQ(Frame(), std::vector<std::string>({"OnApplicationPause true", "OnApplicationPause false",
                                                     "ADInterstitialAd.FireInterstitialWasViewed"}));
        // Shown without auto-reload: after the action, on a later turn, it is dropped and not reloaded.
        EXPECT_EQ(ad.Interstitial(), first);
        pal::RunLoop::Main().RunPending();
        EXPECT_EQ(ad.Interstitial(), nullptr);

        // A failure always loads a new one.
        ad.ReloadAD();
        pal::AdInterstitial* second = ad.Interstitial();
        ASSERT_NE(second, nullptr);
        testing::internal::CaptureStdout();
        second->InjectFailure("offline");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "ADInterstitialAd error: offline\n");
        ASSERT_NE(ad.Interstitial(), nullptr);
        EXPECT_EQ(pal::AdInterstitial::Live().size(), 1u);
        // Unloaded by the platform without auto-reload: gone.
        ad.Interstitial()->InjectUnload();
        EXPECT_EQ(ad.Interstitial(), nullptr);
    }
    {
        OrvanInterstitialAd ad(root, true);
        ad.Interstitial()->InjectUnload();
        EXPECT_NE(ad.Interstitial(), nullptr);   // auto-reload
        ad.Interstitial()->InjectLoad();
        ASSERT_TRUE(ad.Show());
        ad.Interstitial()->InjectActionFinish();
    }
    // The reload posted by the finished action finds the object gone.
    pal::RunLoop::Main().RunPending();
    EXPECT_TRUE(pal::AdInterstitial::Live().empty());
}

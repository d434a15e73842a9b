/*
 * Places a banner inside its parent view and runs full-screen advertisements over the game,
 * turning the ad views' callbacks into engine pauses and notifications. The banner recomputes its
 * frame on every change of placement, visibility, orientation or view layout, and a banner that
 * isn't shown is parked below the parent instead of being removed. The interstitial holds one ad
 * object at a time and replaces it after a failure, an unload or a finished showing. Both hand out
 * delegates and listeners that point into themselves, so teardown has to detach these first.
 */
#include "Classes/Orvan/AdBanner.h"

#include <cstdio>

#include "Platform/Shell/RunLoop.h"
#include "Platform/Shell/Screen.h"
#include "Runtime/Player/PlatformEvents.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Player/TouchInput.h"

// ---- Banner ------------------------------------------------------------------------

OrvanADBanner::OrvanADBanner(const std::shared_ptr<pal::View>& parent, int layout, int type)
{
    m_Listener.interfaceWillChangeOrientation = [this](const pal::Notification&) { m_View->hidden = true; };
    // The view is hidden while the interface turns. Only a banner that is meant to be seen is
    // uncovered afterwards, but the frame is recomputed either way because the parent's size may
    // have changed.
    m_Listener.interfaceDidChangeOrientation = [this](const pal::Notification&) {
        if (m_ShowingBanner)
            m_View->hidden = false;
        LayoutBannerImpl();
    };
    RegisterViewControllerListener(&m_Listener);

    m_View = std::make_shared<pal::AdBannerView>(type);
    if (std::shared_ptr<pal::Screen> screen = pal::Screen::Main())
        m_View->SetContentScaleFactor(screen->Scale());
    if (parent)
        m_View->SetBoundsSize(parent->Bounds().size);
    // The platform lets it follow its parent's size changes (mask 18); this view tree's
    // autoresizing fills flexible views to the parent on every layout instead, so the
    // banner keeps its own size and is placed again whenever the game's view lays out.
    m_View->autoresizingMask = 0;
    m_View->onOrvanUpdateViewLayout = [this] { LayoutBannerImpl(); };
    m_Delegate.actionShouldBegin = [](bool willLeave) {
        // The game is paused here only when the user stays in the app; the end of the action lifts
        // the pause in both cases.
        if (!willLeave)
            PlayerSetPaused(true);
        return true;
    };
    m_Delegate.actionDidFinish = [] {
        PlayerSetPaused(false);
        NotifyBannerWasClicked();
    };
    m_Delegate.didLoadAd = [] { NotifyBannerWasLoaded(); };
    m_Delegate.didFailToReceiveAd = [this](const pal::AdError& error) {
        printf("ADBannerView error: %s\n", error.localizedDescription.c_str());
        fflush(stdout);
        m_ShowingBanner = false;
        NotifyBannerFailedToLoad();
        LayoutBannerImpl();
    };
    m_View->delegate = &m_Delegate;

    m_BannerLayout = layout;
    m_ShowingBanner = false;
    if (parent)
        parent->AddSubview(m_View);
    LayoutBannerImpl();
    SetViewTouchMode(m_View.get(), 1);
}

OrvanADBanner::~OrvanADBanner()
{
    // The listener, the delegate and the layout callback all reach into this object, so they are
    // cut off before its members go. The posted task holds its own reference and keeps the view
    // alive until it has left its parent.
    UnregisterViewControllerListener(&m_Listener);
    RemoveViewTouchMode(m_View.get());
    m_View->delegate = nullptr;
    m_View->onOrvanUpdateViewLayout = nullptr;
    // The view leaves its parent on a later turn of the main loop.
    std::shared_ptr<pal::AdBannerView> view = std::move(m_View);
    pal::RunLoop::Main().Post([view] { view->RemoveFromSuperview(); });
}

// Only a medium rectangle uses the horizontal bits; other types are centred, even in manual
// layout. Code 6 (binary 0110) has horizontal 1, so a 300 wide rectangle in a 320 wide parent gets
// x = 320 - 150 = 170.
float OrvanADBanner::LayoutX(const pal::View& parent) const
{
    const float pw = static_cast<float>(parent.Bounds().size.width);
    const float bw = static_cast<float>(m_View->Bounds().size.width);
    if (m_View->Type() != pal::kAdTypeMediumRect)
        return pw / 2;
    if (m_BannerLayout == kManualLayout)
        return static_cast<float>(m_UserLayoutCenter.x);
    switch ((m_BannerLayout >> 2) & 3)
    {
        case 0: return bw / 2;
        case 1: return pw - bw / 2;
        case 2: return pw / 2;
        default: return static_cast<float>(m_UserLayoutCenter.x);
    }
}

// Other types than the medium rectangle read only bit 0, so they go to the top or the bottom. Code
// 1 puts a 50 high banner in a 480 high parent at y = 480 - 25 = 455.
float OrvanADBanner::LayoutY(const pal::View& parent) const
{
    const float ph = static_cast<float>(parent.Bounds().size.height);
    const float bh = static_cast<float>(m_View->Bounds().size.height);
    if (!m_ShowingBanner)
        return ph + bh;   // entirely below the screen
    if (m_BannerLayout == kManualLayout)
        return static_cast<float>(m_UserLayoutCenter.y);
    const int vertical = m_View->Type() == pal::kAdTypeMediumRect ? (m_BannerLayout & 3) : (m_BannerLayout & 1);
    switch (vertical)
    {
        case 0: return bh / 2;
        case 1: return ph - bh / 2;
        case 2: return ph / 2;
        default: return static_cast<float>(m_UserLayoutCenter.y);
    }
}

// Without a parent there is nothing to measure against, so the call does nothing.
void OrvanADBanner::LayoutBannerImpl()
{
    pal::View* parent = m_View ? m_View->Superview() : nullptr;
    if (!parent)
        return;
    const float x = LayoutX(*parent), y = LayoutY(*parent);
    // Centre first, at the current size; then the size it wants around the same centre.
    const pal::Size size = m_View->SizeThatFits(parent->Bounds().size);
    m_View->SetFrame(pal::Rect{{x - size.width / 2, y - size.height / 2}, size});
    parent->LayoutIfNeeded();
}

void OrvanADBanner::LayoutBanner(int layout)
{
    m_BannerLayout = layout;
    LayoutBannerImpl();
}

void OrvanADBanner::PositionForUserLayout(pal::Point center)
{
    m_UserLayoutCenter = center;
    LayoutBannerImpl();
}

// Hiding doesn't set the hidden flag: LayoutY moves the view below the parent instead.
void OrvanADBanner::ShowBanner(bool show)
{
    m_View->hidden = false;
    m_ShowingBanner = show;
    LayoutBannerImpl();
}

// ---- Interstitial --------------------------------------------------------------------

OrvanInterstitialAd::OrvanInterstitialAd(const std::shared_ptr<pal::ViewController>& controller, bool autoReload)
    : m_PresentController(controller), m_AutoReload(autoReload), m_Self(std::make_shared<OrvanInterstitialAd*>(this))
{
    // While the advertisement covers the game, the game's view is gone: paused.
    m_Listener.viewDidDisappear = [](const pal::Notification&) { PlayerSetPaused(true); };
    // The game's view is coming back, so the pause ends and the listener is dropped until the next
    // Show.
    m_Listener.viewWillAppear = [this](const pal::Notification&) {
        PlayerSetPaused(false);
        if (m_Listening)
        {
            m_Listening = false;
            UnregisterViewControllerListener(&m_Listener);
        }
    };
    m_Delegate.didLoad = [] { NotifyInterstitialWasLoaded(); };
    m_Delegate.didUnload = [this] { HandleReloadAD(); };
    // A failure loads a new advertisement even when automatic reloading is off.
    m_Delegate.didFail = [this](const pal::AdError& error) {
        printf("ADInterstitialAd error: %s\n", error.localizedDescription.c_str());
        fflush(stdout);
        ReloadAD();
    };
    m_Delegate.actionShouldBegin = [](bool) {
        NotifyInterstitialWasViewed();
        return true;
    };
    m_Delegate.actionDidFinish = [this] {
        if (!m_DidShowAd)
            return;
        // The flag lets one showing cause one reload. The reload destroys the interstitial that is
        // making this call, so it is posted to a later turn of the main loop.
        m_DidShowAd = false;
        std::weak_ptr<OrvanInterstitialAd*> self = m_Self;
        pal::RunLoop::Main().Post([self] {
            if (std::shared_ptr<OrvanInterstitialAd*> s = self.lock())
                (*s)->HandleReloadAD();
        });
    };
    LoadAD();
}

OrvanInterstitialAd::~OrvanInterstitialAd()
{
    m_Self.reset();
    if (m_Listening)
        UnregisterViewControllerListener(&m_Listener);
    UnloadAD();
}

void OrvanInterstitialAd::LoadAD()
{
    auto next = std::make_unique<pal::AdInterstitial>();
    next->delegate = &m_Delegate;
    // The old advertisement loses its delegate before it is destroyed, so it can't call back while
    // going away.
    if (m_Interstitial)
        m_Interstitial->delegate = nullptr;
    m_Interstitial = std::move(next);
}

void OrvanInterstitialAd::UnloadAD()
{
    if (m_Interstitial)
        m_Interstitial->delegate = nullptr;
    m_Interstitial.reset();
}

void OrvanInterstitialAd::HandleReloadAD()
{
    UnloadAD();
    if (m_AutoReload)
        LoadAD();
}

void OrvanInterstitialAd::ReloadAD()
{
    UnloadAD();
    LoadAD();
}

bool OrvanInterstitialAd::Show()
{
    // Registered once however often Show is called before the game's view returns.
    if (!m_Listening)
    {
        m_Listening = true;
        RegisterViewControllerListener(&m_Listener);
    }
    m_DidShowAd = true;
    return m_Interstitial && m_Interstitial->PresentFromViewController(m_PresentController);
}

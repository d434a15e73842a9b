/*
 * Runs one full-screen movie at a time while the engine is paused. PlayFullScreenMovie frees the
 * previous movie and builds a new playback object, whose constructor pauses the player and posts
 * Start to the main run loop. Load failures, player errors, the end of the video, a touch and
 * destruction all lead to Finish, which tears down and resumes the engine once. A finished object
 * stays owned until the next StopFullScreenMovie, but its s_Current pointer is null by then.
 */
#include "Classes/Orvan/FullScreenVideo.h"

#include "Classes/OrvanAppController.h"
#include "Platform/Shell/RunLoop.h"
#include "Runtime/Player/ShellInterface.h"

namespace
{
MPVideoPlayback* s_CurrentMP = nullptr;
AVKitVideoPlayback* s_CurrentAVKit = nullptr;
std::unique_ptr<MPVideoPlayback> s_OwnedMP;
std::unique_ptr<AVKitVideoPlayback> s_OwnedAVKit;

int s_PlayerViewControllerLookup = -1;   // -1 not looked up, 0 missing, 1 found

pal::View* RootView()
{
    pal::ViewController* root = GetAppRootViewController();
    return root ? root->GetView().get() : nullptr;
}

void ResumeIfPaused()
{
    if (PlayerIsPaused())
        PlayerSetPaused(false);
}
} // namespace

// ---- Cancel on touch ------------------------------------------------------------------------

CancelOnTouchView::CancelOnTouchView(std::function<void()> onTouch) : m_OnTouch(std::move(onTouch))
{
    debugName = "CancelOnTouchView";
    if (pal::View* root = RootView())
        SetFrame(root->Bounds());
    onOrvanUpdateViewLayout = [this] { OnOrvanUpdateViewLayout(); };
}

void CancelOnTouchView::TouchesEnded(const pal::TouchSet&, const pal::Event&)
{
    // A copy: the block may free this view.
    std::function<void()> onTouch = m_OnTouch;
    if (onTouch)
        onTouch();
}

void CancelOnTouchView::OnOrvanUpdateViewLayout()
{
    pal::View* root = RootView();
    if (!root)
        return;
    SetFrame(root->Bounds());
    for (const auto& s : Subviews())
        s->SetFrame(root->Bounds());
}

// ---- Movie player ----------------------------------------------------------------------------

MPVideoPlayback::MPVideoPlayback(const std::string& url, RGBAColor bgColor, int scalingMode)
    : m_BgColor(bgColor), m_ScalingMode(scalingMode),
      m_Self(std::make_shared<MPVideoPlayback*>(this))
{
    // Paused here rather than in Start, so the engine does not run on between the request and the
    // turn that starts the movie.
    PlayerSetPaused(true);
    RegisterViewControllerListener(&m_Listener);
    // The posted block holds only a weak reference to the token m_Self. If the object is destroyed
    // before that turn, lock() returns null and Start is not called on freed memory.
    std::weak_ptr<MPVideoPlayback*> self = m_Self;
    pal::RunLoop::Main().Post([self, url] {
        if (std::shared_ptr<MPVideoPlayback*> s = self.lock())
            (*s)->Start(url);
    });
}

MPVideoPlayback::~MPVideoPlayback()
{
    m_Self.reset();
    Finish();
}

void MPVideoPlayback::Start(const std::string&)
{
    pal::MediaFramework* framework = pal::LoadMediaFramework();
    if (!framework || !framework->HasMoviePlayer())
    {
        // No movie player: the movie ends before it began, and the engine runs on
        // instead of staying paused behind a movie that never shows.
        Finish();
        return;
    }
    // A movie player exists only on the device's own frameworks; none is made here.
    m_Started = true;
}

void MPVideoPlayback::Finish()
{
    // The recursive mutex lets teardown come back into Finish on the same thread without a
    // deadlock; m_Finished is set before any teardown, so such an inner call returns at once.
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_Finished)
        return;
    m_Finished = true;
    if (m_CancelOnTouchView)
    {
        m_CancelOnTouchView->RemoveFromSuperview();
        m_CancelOnTouchView.reset();
    }
    if (s_CurrentMP == this)
        s_CurrentMP = nullptr;
    UnregisterViewControllerListener(&m_Listener);
    ResumeIfPaused();
}

// ---- Player view controller ---------------------------------------------------------------------

bool AVKitVideoPlayback::IsSupported()
{
    if (s_PlayerViewControllerLookup < 0)
    {
        // A missing framework is cached too, as 0: later calls return false without loading again,
        // until ResetLookupForTesting puts back -1.
        pal::MediaFramework* framework = pal::LoadMediaFramework();
        s_PlayerViewControllerLookup = framework && framework->HasPlayerViewController() ? 1 : 0;
    }
    return s_PlayerViewControllerLookup == 1;
}

void AVKitVideoPlayback::ResetLookupForTesting() { s_PlayerViewControllerLookup = -1; }

AVKitVideoPlayback::AVKitVideoPlayback(const std::string& url, RGBAColor bgColor, const std::string& videoGravity, bool cancelOnTouch)
    : m_BgColor(bgColor), m_VideoGravity(videoGravity), m_CancelOnTouch(cancelOnTouch),
      m_Self(std::make_shared<AVKitVideoPlayback*>(this))
{
    PlayerSetPaused(true);
    std::weak_ptr<AVKitVideoPlayback*> self = m_Self;
    pal::RunLoop::Main().Post([self, url] {
        if (std::shared_ptr<AVKitVideoPlayback*> s = self.lock())
            (*s)->Start(url);
    });
}

AVKitVideoPlayback::~AVKitVideoPlayback()
{
    m_Self.reset();
    Finish();
}

void AVKitVideoPlayback::Start(const std::string& url)
{
    if (!IsSupported())
    {
        Finish();
        return;
    }
    m_VideoViewController = std::make_shared<pal::ViewController>();
    m_VideoViewController->SetView(std::make_shared<pal::View>());
    if (m_CancelOnTouch)
    {
        // The block asks for the current playback when touched instead of capturing this, so a
        // touch after Finish finds null and does nothing.
        m_CancelOnTouchView = std::make_shared<CancelOnTouchView>([] {
            if (AVKitVideoPlayback* current = CurrentAVKitVideoPlayback())
                current->Finish();
        });
        m_VideoViewController->GetView()->AddSubview(m_CancelOnTouchView);
    }
    m_Delegate.onPlayerReady = [this] { OnPlayerReady(); };
    m_Delegate.onPlayerDidFinishPlayingVideo = [this] { Finish(); };
    m_Delegate.onPlayerError = [this](const pal::MediaErrorPtr&) { Finish(); };
    m_VideoPlayer = std::make_unique<VideoPlayer>(&m_Delegate);
    if (!m_VideoPlayer->LoadVideo(url))
        Finish();
}

void AVKitVideoPlayback::OnPlayerReady()
{
    pal::View* root = RootView();
    // Only aspect fit is open to change: it becomes aspect fill when CheckScalingModeAspectFill
    // accepts the video and root sizes. The other gravities stay as requested.
    if (root && m_VideoGravity == "AVLayerVideoGravityResizeAspect" &&
        VideoPlayer::CheckScalingModeAspectFill(m_VideoPlayer->VideoSize(), root->Bounds().size))
        m_VideoGravity = "AVLayerVideoGravityResizeAspectFill";
    m_VideoPlayer->PlayVideoPlayer();
    pal::ViewController* top = GetAppRootViewController();
    // The controller is presented only once the player is ready, so a movie that fails to load
    // never covers the game; the test keeps a second ready callback from presenting it twice.
    if (top && top->PresentedViewController() != m_VideoViewController.get())
        top->Present(m_VideoViewController);
}

void AVKitVideoPlayback::Finish()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_Finished)
        return;
    m_Finished = true;
    pal::ViewController* top = GetAppRootViewController();
    if (top && m_VideoViewController && top->PresentedViewController() == m_VideoViewController.get())
        top->DismissPresented();
    if (m_CancelOnTouchView)
        m_CancelOnTouchView->RemoveFromSuperview();
    // The player goes on a later turn: this may run inside one of its callbacks.
    if (m_VideoPlayer)
    {
        m_VideoPlayer->UnloadPlayer();
        // Moving into a shared_ptr makes the block copyable, which a captured unique_ptr would not
        // allow, and leaves m_VideoPlayer null. The block is empty because its only job is to hold
        // the player until it is dropped.
        std::shared_ptr<VideoPlayer> later(std::move(m_VideoPlayer));
        pal::RunLoop::Main().Post([later] {});
    }
    m_CancelOnTouchView.reset();
    m_VideoViewController.reset();
    if (s_CurrentAVKit == this)
        s_CurrentAVKit = nullptr;
    ResumeIfPaused();
}

// ---- The engine's request ---------------------------------------------------------------------

MPVideoPlayback* CurrentMPVideoPlayback() { return s_CurrentMP; }
AVKitVideoPlayback* CurrentAVKitVideoPlayback() { return s_CurrentAVKit; }

bool PlayFullScreenMovie(const std::string& url, RGBAColor bgColor, int controlMode, int scalingMode)
{
    // Must come before the new object is made. Assigning over the old one would first construct
    // the new movie, pausing the engine, and then destroy the old one, whose Finish would resume
    // the engine under the new movie.
    StopFullScreenMovie();
    const bool cancelOnTouch = controlMode == 1;   // "cancel on input"
    if (AVKitVideoPlayback::IsSupported())
    {
        static const char* const kGravity[] = {"AVLayerVideoGravityResize", "AVLayerVideoGravityResizeAspect",
                                               "AVLayerVideoGravityResizeAspectFill", "AVLayerVideoGravityResize"};
        // The mask keeps the index in 0 to 3 for any int: 2 gives aspect fill, 5 wraps to 1, and
        // -1 gives 3, which is plain resize again.
        s_OwnedAVKit = std::make_unique<AVKitVideoPlayback>(url, bgColor, kGravity[scalingMode & 3], cancelOnTouch);
        s_CurrentAVKit = s_OwnedAVKit.get();
        return true;
    }
    pal::MediaFramework* framework = pal::LoadMediaFramework();
    if (!framework || !framework->HasMoviePlayer())
        return false;   // nothing could show it; the engine was never paused
    s_OwnedMP = std::make_unique<MPVideoPlayback>(url, bgColor, scalingMode);
    s_CurrentMP = s_OwnedMP.get();
    return true;
}

void StopFullScreenMovie()
{
    // Destruction runs Finish. For a movie that already ended it returns early, so a pause set
    // since then for another reason stays in place.
    s_OwnedAVKit.reset();
    s_OwnedMP.reset();
}

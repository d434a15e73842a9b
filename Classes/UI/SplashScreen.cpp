/*
 * Chooses and shows the launch artwork, and runs the activity indicator. ShowSplashScreen stores a
 * controller and calls its Create, which fills the shared s_SplashFlags from the bundle, device
 * and screen; the later choices of image, mask and alignment read those flags. Orientation-aware
 * devices pick artwork again at each turn, while on the others the splash is turned back to one
 * fixed orientation. HideSplashScreen drops the view and the controller, but the flags keep their
 * last values.
 */
#include "Classes/UI/SplashScreen.h"
#include "Classes/Orvan/DisplayManager.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Device.h"
#include "Platform/Helpers/PlatformHelpers.h"
#include "Platform/Shell/Screen.h"
#include "Runtime/Player/ShellInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
    // These pointers are empty before the matching show call and after the hide call, so the
    // Instance functions can return null.
    std::shared_ptr<SplashScreen> s_Splash;
    std::shared_ptr<SplashScreenController> s_Controller;
    std::shared_ptr<ActivityIndicator> s_Indicator;
    SplashFlags s_SplashFlags;

    // Checks both sides so that the answer is the same in either orientation: 320 by 568 and 568
    // by 320 both match 568.
    bool HasSide(pal::Size s, double side) { return s.width == side || s.height == side; }

    // Turns the splash to orientation o and resizes its bounds to suit. From system 8.0 the
    // transform is relative to the controller's content orientation; before that it is absolute.
    void AlignSplash(SplashScreenController* c, int o)
    {
        if (!s_Splash)
            return;
        pal::AffineTransform t = pal::SystemVersionAtLeast(8, 0) ? TransformBetweenOrientations(ContentOrientationOf(c), o) : TransformForOrientation(o);
        // The step from the present transform to the new one. If they are equal this is the
        // identity and the bounds stay as they are, so repeated calls do not swap the sides again.
        pal::AffineTransform m = s_Splash->Transform().Inverted().Concat(t);
        pal::Size b = s_Splash->Bounds().size;
        s_Splash->SetTransform(t);
        // The absolute values drop the signs a turn brings in. For a quarter turn with a = 0, b =
        // 1, c = -1, d = 0, bounds of 320 by 480 become 480 by 320.
        s_Splash->SetBoundsSize(pal::Size{std::fabs(b.width * m.a + b.height * m.c), std::fabs(b.width * m.b + b.height * m.d)});
    }

    int FixedOrientation() { return s_SplashFlags.landscapeOnlyLaunchScreen ? 3 : 1; }
}

const SplashFlags& GetSplashFlags() { return s_SplashFlags; }
SplashScreen* SplashScreen::Instance() { return s_Splash.get(); }
SplashScreenController* SplashScreenController::Instance() { return s_Controller.get(); }

// Joins version, orientation, height and scale in that order. A 375 by 667 screen at scale 2 with
// idiom 0, no orientation awareness and ios7 set gives LaunchImage-800-667h@2x.
std::string LaunchImageName(pal::Size screen, double scale, int idiom, int o, const SplashFlags& f, bool ios7, bool ios8)
{
    (void)ios8;
    std::string orient;
    if (f.orientationAware)
    {
        bool anyPortrait = f.portrait || f.portraitUpsideDown;
        bool anyLandscape = f.landscapeLeft || f.landscapeRight;
        if ((o == 1 || o == 2) && anyPortrait) orient = "-Portrait";
        else if ((o == 3 || o == 4) && anyLandscape) orient = "-Landscape";
        else orient = anyPortrait ? "-Portrait" : "-Landscape";
    }
    // Fixed buffer for the joined name; every piece put into it is a short literal from this
    // function.
    char buf[160];
    if (idiom == 1)
    {
        // This idiom has no @3x form, so any scale above 1 ends in @2x.
        double s = std::min(scale, 2.0);
        std::snprintf(buf, sizeof buf, "LaunchImage%s%s%s~ipad", ios7 ? "-700" : "", orient.c_str(), s <= 1 ? "" : "@2x");
        return buf;
    }
    double s = std::min(scale, 3.0);
    const char* scaleSuffix = s <= 1 ? "" : (s <= 2 ? "@2x" : "@3x");
    const char* version = ios7 ? "-700" : "";
    const char* height = "";
    if (HasSide(screen, 568)) height = "-568h";
    else if (HasSide(screen, 667)) { height = "-667h"; version = "-800"; if (scale > 2) scaleSuffix = "@2x"; }
    else if (HasSide(screen, 736)) { height = "-736h"; version = "-800"; }
    std::snprintf(buf, sizeof buf, "LaunchImage%s%s%s%s", version, orient.c_str(), height, scaleSuffix);
    return buf;
}

void SplashScreen::UpdateOrientation(int o)
{
    std::shared_ptr<pal::Screen> main = pal::Screen::Main();
    double ns = ScreenNativeScale(main.get());
    PlayerReportViewSizeAndOrientation(static_cast<int>(Bounds().size.width * ns), static_cast<int>(Bounds().size.height * ns), o);

    const char* launchFile = s_SplashFlags.idiom == 1 ? "LaunchScreen-iPad" : (s_SplashFlags.idiom == 0 ? "LaunchScreen-iPhone" : nullptr);
    // The launch screen file is used only if the flags say so and its nib is really in the bundle;
    // otherwise the launch images below are tried.
    if (launchFile && s_SplashFlags.launchScreenInUse && !pal::MainBundle().PathForResource(launchFile, "nib").empty())
    {
        // Made once and reused at later turns. This route returns without setting the image name
        // or path.
        if (!m_XibView)
        {
            m_XibView = std::make_shared<pal::View>(Bounds());
            m_XibView->debugName = launchFile;
            AddSubview(m_XibView);
        }
        return;
    }
    std::string name, path;
    // From system 7.0 an image in the Assets folder is preferred, chosen by height alone and not
    // by orientation.
    if (pal::SystemVersionAtLeast(7, 0))
    {
        pal::Size b = main->Bounds().size;
        if (s_SplashFlags.idiom == 1) name = "LaunchImage~iPad";
        else if (s_SplashFlags.idiom == 0)
            name = HasSide(b, 568) ? "LaunchImage~568h" : HasSide(b, 667) ? "LaunchImage~667h" : HasSide(b, 736) ? "LaunchImage~736h" : "LaunchImage";
        else name = "LaunchImage";
        path = pal::MainBundle().PathForResource("Assets/" + name, "png");
    }
    // Reached on older systems or when the Assets image is missing. If this lookup fails too, the
    // path stays empty but the name is still recorded.
    if (path.empty())
    {
        name = LaunchImageName(main->Bounds().size, main->Scale(), s_SplashFlags.idiom, o, s_SplashFlags, pal::SystemVersionAtLeast(7, 0), pal::SystemVersionAtLeast(8, 0));
        path = pal::MainBundle().PathForResource(name, "png");
    }
    m_ImageName = name;
    m_ImagePath = path;
    if (!m_ImageView)
    {
        m_ImageView = std::make_shared<pal::View>(Bounds());
        AddSubview(m_ImageView);
    }
    m_ImageView->debugName = name;
}

void SplashScreen::LayoutSubviews()
{
    if (m_XibView) m_XibView->SetFrame(Bounds());
    else if (m_ImageView) m_ImageView->SetFrame(Bounds());
}

// Views are detached from the parent before the references are dropped, since the parent's own
// reference could otherwise keep them alive.
void SplashScreen::FreeSubviews()
{
    if (m_ImageView) m_ImageView->RemoveFromSuperview();
    if (m_XibView) m_XibView->RemoveFromSuperview();
    m_ImageView.reset();
    m_XibView.reset();
}

// Reads the flags after Create has narrowed them, so it can allow less than the bundle lists.
int SplashScreenController::SupportedInterfaceOrientations() const
{
    return (s_SplashFlags.portrait ? 2 : 0) | (s_SplashFlags.portraitUpsideDown ? 4 : 0) | (s_SplashFlags.landscapeRight ? 8 : 0) | (s_SplashFlags.landscapeLeft ? 16 : 0);
}

void SplashScreenController::Create(pal::Window* window)
{
    std::vector<std::string> list;
    pal::MainBundle().InfoStringList("UISupportedInterfaceOrientations", list);
    auto has = [&](const char* n) { return std::find(list.begin(), list.end(), n) != list.end(); };
    // Starts from defaults so that nothing carries over from an earlier splash.
    s_SplashFlags = SplashFlags();
    s_SplashFlags.portrait = has("UIInterfaceOrientationPortrait");
    s_SplashFlags.portraitUpsideDown = has("UIInterfaceOrientationPortraitUpsideDown");
    s_SplashFlags.landscapeRight = has("UIInterfaceOrientationLandscapeRight");
    s_SplashFlags.landscapeLeft = has("UIInterfaceOrientationLandscapeLeft");
    s_SplashFlags.idiom = pal::CurrentDevice().idiom;
    std::shared_ptr<pal::Screen> main = pal::Screen::Main();
    // Idiom 0 is orientation-aware only on a screen with a 736 side; other idioms always are.
    s_SplashFlags.orientationAware = s_SplashFlags.idiom != 0 || HasSide(main->Bounds().size, 736);
    const char* story = GetLaunchStoryboardName();
    std::string wanted = s_SplashFlags.idiom != 0 ? "LaunchScreen-iPad" : "LaunchScreen-iPhone";
    // The null test has to come first, because the comparison reads the name.
    s_SplashFlags.launchScreenInUse = story && wanted == story && pal::SystemVersionAtLeast(8, 0);
    s_SplashFlags.landscapeOnlyLaunchScreen = s_SplashFlags.launchScreenInUse && !s_SplashFlags.portrait && !s_SplashFlags.portraitUpsideDown;

    s_Splash = std::make_shared<SplashScreen>(main->Bounds());
    s_Splash->SetContentScaleFactor(main->Scale());
    if (s_SplashFlags.orientationAware)
    {
        s_Splash->autoresizingMask = 18;
        s_Splash->autoresizesSubviews = true;
    }
    else
    {
        // With fixed artwork any portrait entry rules out landscape: if all four are listed, the
        // mask shrinks from 30 to 6.
        if (s_SplashFlags.portrait || s_SplashFlags.portraitUpsideDown)
            s_SplashFlags.landscapeLeft = s_SplashFlags.landscapeRight = false;
        // Leaves only landscape right, mask 8, which agrees with the orientation 3 that
        // FixedOrientation returns for a landscape-only launch screen.
        if (s_SplashFlags.landscapeRight && s_SplashFlags.launchScreenInUse)
            s_SplashFlags.landscapeLeft = false;
    }
    SetView(s_Splash);
    wantsFullScreenLayout = true;
    if (window)
    {
        window->AddSubview(s_Splash);
        // Hands over the stored pointer, not this, so the controller must already be in
        // s_Controller when Create runs.
        window->SetRootViewController(s_Controller);
        window->BringSubviewToFront(s_Splash.get());
    }
    s_Splash->UpdateOrientation(ContentOrientationOf(this));
    AlignSplash(this, s_SplashFlags.orientationAware ? ContentOrientationOf(this) : FixedOrientation());
}

void SplashScreenController::WillRotateToInterfaceOrientation(int o)
{
    if (s_SplashFlags.orientationAware && s_Splash)
        s_Splash->UpdateOrientation(ClampOrientation(o));
}

// Only fixed artwork needs this: the turn has changed the content orientation, so the transform
// back to the fixed orientation must be worked out again.
void SplashScreenController::DidRotateFromInterfaceOrientation(int)
{
    if (!s_SplashFlags.orientationAware)
        AlignSplash(this, FixedOrientation());
}

// Replaces the base version without calling it, so the app controller is not told of the turn from
// here. Aware artwork is chosen at once, while fixed artwork is realigned in the coordinator's
// callback.
void SplashScreenController::ViewWillTransitionToSize(pal::Size, pal::TransitionCoordinator* coordinator)
{
    pal::AffineTransform t = coordinator ? coordinator->targetTransform : pal::AffineTransform{0, 0, 0, 0, 0, 0};
    int target = OrientationAfterTransform(ContentOrientationOf(this), t);
    if (s_SplashFlags.orientationAware && s_Splash)
        s_Splash->UpdateOrientation(target);
    if (coordinator)
        coordinator->AnimateAlongside(nullptr, [this] { if (!s_SplashFlags.orientationAware) AlignSplash(this, FixedOrientation()); });
}

void ShowSplashScreen(pal::Window* window)
{
    s_Controller = std::make_shared<SplashScreenController>();
    s_Controller->Create(window);
}

void HideSplashScreen()
{
    if (s_Splash)
    {
        s_Splash->RemoveFromSuperview();
        s_Splash->FreeSubviews();
    }
    s_Splash.reset();
    s_Controller.reset();
}

// The indicator must be held by a shared_ptr, because shared_from_this hands it to the parent. The
// final layout call centers it straight away.
void ActivityIndicator::Show(pal::View* parent)
{
    m_Parent = parent;
    if (parent)
        parent->AddSubview(shared_from_this());
    m_Animating = true;
    LayoutSubviews();
}

void ActivityIndicator::LayoutSubviews()
{
    // Half of each parent side, so a 320 by 480 parent gives (160, 240). Without a parent the old
    // center is kept.
    if (m_Parent)
        m_Center = pal::Point{m_Parent->Bounds().size.width * 0.5, m_Parent->Bounds().size.height * 0.5};
}

void ShowActivityIndicator(pal::View* parent, int style)
{
    // A second call is ignored until HideActivityIndicator runs, even with a different style or
    // parent. A negative style shows nothing.
    if (s_Indicator || style < 0)
        return;
    s_Indicator = std::make_shared<ActivityIndicator>(style);
    s_Indicator->SetContentScaleFactor(pal::Screen::Main()->Scale());
    s_Indicator->Show(parent);
}

void HideActivityIndicator()
{
    if (!s_Indicator)
        return;
    s_Indicator->StopAnimating();
    s_Indicator->RemoveFromSuperview();
    s_Indicator.reset();
}

ActivityIndicator* GetActivityIndicator() { return s_Indicator.get(); }

/*
 * Passes view and rotation events from the shell to the app controller and to listeners registered
 * with the notification center. A rotation arrives either as a WillRotate and DidRotate pair or as
 * ViewWillTransitionToSize, and both routes tell the app controller before the turn and again
 * after the view has been laid out. View animations follow the player's setting during the turn
 * and are switched back on at its end. Status bar answers are read from the bundle once and then
 * kept in file-level variables.
 */
#include "Classes/UI/OrvanViewController.h"
#include "Classes/OrvanAppController.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/OrvanView.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Runtime/Player/ShellInterface.h"

const char* const kOrvanViewDidLayoutSubviews = "kOrvanViewDidLayoutSubviews";
const char* const kOrvanViewDidDisappear = "kOrvanViewDidDisappear";
const char* const kOrvanViewWillDisappear = "kOrvanViewWillDisappear";
const char* const kOrvanViewDidAppear = "kOrvanViewDidAppear";
const char* const kOrvanViewWillAppear = "kOrvanViewWillAppear";
const char* const kOrvanInterfaceWillChangeOrientation = "kOrvanInterfaceWillChangeOrientation";
const char* const kOrvanInterfaceDidChangeOrientation = "kOrvanInterfaceDidChangeOrientation";

namespace
{
    // A value of -1 means not read yet; 0 and 1 are cached answers.
    int s_StatusHidden = -1;
    int s_StatusStyle = -1;

    void StartViewReorientation() {}
    void FinishViewReorientation() {}
}

// Makes the next status bar query read the bundle again.
void ResetStatusBarCache() { s_StatusHidden = s_StatusStyle = -1; }

bool OrvanViewControllerBase::PrefersStatusBarHidden() const
{
    if (s_StatusHidden < 0)
    {
        bool hidden = true;
        // A missing entry counts as hidden, whatever the failed lookup left in the variable.
        if (!pal::MainBundle().InfoBool("UIStatusBarHidden", hidden))
            hidden = true;
        s_StatusHidden = hidden ? 1 : 0;
    }
    return s_StatusHidden == 1;
}

int OrvanViewControllerBase::PreferredStatusBarStyle() const
{
    if (s_StatusStyle < 0)
    {
        std::string style;
        pal::MainBundle().InfoString("UIStatusBarStyle", style);
        // Only the two black styles give 1; any other text gives 0.
        s_StatusStyle = (style == "UIStatusBarStyleBlackOpaque" || style == "UIStatusBarStyleBlackTranslucent") ? 1 : 0;
    }
    return s_StatusStyle;
}

// These base versions do the posting, so an override has to call its base to keep the notification
// going out, as OrvanLockedViewController does.
void OrvanViewControllerBase::ViewDidLayoutSubviews() { PostNotificationWithRootViewController(kOrvanViewDidLayoutSubviews); }
void OrvanViewControllerBase::ViewDidDisappear(bool) { PostNotificationWithRootViewController(kOrvanViewDidDisappear); }
void OrvanViewControllerBase::ViewWillDisappear(bool) { PostNotificationWithRootViewController(kOrvanViewWillDisappear); }
void OrvanViewControllerBase::ViewDidAppear(bool) { PostNotificationWithRootViewController(kOrvanViewDidAppear); }
void OrvanViewControllerBase::ViewWillAppear(bool) { PostNotificationWithRootViewController(kOrvanViewWillAppear); }

// The app controller is told before the notification is posted, so listeners run after it has
// handled the coming orientation.
void OrvanViewControllerBase::WillRotateToInterfaceOrientation(int orientation)
{
    pal::SetViewAnimationsEnabled(PlayerUseAnimatedAutorotation());
    if (OrvanAppController* app = GetAppController())
        app->InterfaceWillChangeOrientationTo(orientation);
    StartViewReorientation();
    PostNotificationWithRootViewController(kOrvanInterfaceWillChangeOrientation);
}

void OrvanViewControllerBase::DidRotateFromInterfaceOrientation(int orientation)
{
    // Layout comes first so that an OrvanView has already noted its new size when the app
    // controller hears that the turn is over.
    if (GetView())
        GetView()->LayoutSubviews();
    if (OrvanAppController* app = GetAppController())
        app->InterfaceDidChangeOrientationFrom(orientation);
    FinishViewReorientation();
    pal::SetViewAnimationsEnabled(true);
    PostNotificationWithRootViewController(kOrvanInterfaceDidChangeOrientation);
}

void OrvanViewControllerBase::ViewWillTransitionToSize(pal::Size size, pal::TransitionCoordinator* coordinator)
{
    (void)size;
    int from = ContentOrientationOf(this);
    // Without a coordinator the transform is all zeros, which is not the identity.
    pal::AffineTransform t = coordinator ? coordinator->targetTransform : pal::AffineTransform{0, 0, 0, 0, 0, 0};
    int to = OrientationAfterTransform(from, t);
    // Orientation n is bit 1 << n in the mask, so orientation 3 needs bit 8. An unsupported target
    // ends here, before animations are touched or the app controller is told.
    if (!(SupportedInterfaceOrientations() & (1 << ClampOrientation(to))))
        return;
    pal::SetViewAnimationsEnabled(PlayerUseAnimatedAutorotation());
    StartViewReorientation();
    if (OrvanAppController* app = GetAppController())
        app->InterfaceWillChangeOrientationTo(ClampOrientation(to));
    // The callback does the work of DidRotateFromInterfaceOrientation in the same order, using the
    // orientation captured before the turn. Neither it nor the method around it posts the
    // interface orientation notifications.
    if (coordinator)
        coordinator->AnimateAlongside(nullptr, [this, from] {
            if (GetView())
                GetView()->LayoutSubviews();
            if (OrvanAppController* app = GetAppController())
                app->InterfaceDidChangeOrientationFrom(ClampOrientation(from));
            FinishViewReorientation();
            pal::SetViewAnimationsEnabled(true);
        });
}

int OrvanDefaultViewController::SupportedInterfaceOrientations() const
{
    if (!PlayerAutorotationRequested())
    {
        try
        {
            pal::RaiseAssertion("Classes/UI/OrvanViewController", __LINE__, "OrvanDefaultViewController should be used only if orvan is set to autorotate");
        }
        catch (const pal::AssertionFailure&)
        {
            // Reported; the mask is still answered.
        }
    }
    int mask = 0;
    // Each enabled orientation n adds 1 << n: with 1 and 3 enabled the mask is 2 | 8 = 10.
    if (PlayerIsOrientationEnabled(1)) mask |= 2;
    if (PlayerIsOrientationEnabled(2)) mask |= 4;
    if (PlayerIsOrientationEnabled(3)) mask |= 8;
    if (PlayerIsOrientationEnabled(4)) mask |= 16;
    return mask;
}

void OrvanLockedViewController::ViewWillAppear(bool animated)
{
    // The app orientation is updated before the base class posts, so listeners to the will-appear
    // notification run with the locked orientation already applied.
    if (OrvanAppController* app = GetAppController())
        app->UpdateAppOrientation(m_Orientation);
    OrvanViewControllerBase::ViewWillAppear(animated);
}

// The listener's address is the key for removal, so the same pointer must be given to
// UnregisterViewControllerListener. Slots are examined here only: one filled in later gets no
// observer. The pointer must not be null.
void RegisterViewControllerListener(const ViewControllerListener* l)
{
    pal::NotificationCenter& c = pal::NotificationCenter::Default();
    auto add = [&](const char* name, const std::function<void(const pal::Notification&)>& f) {
        if (f)
            c.AddObserver(name, nullptr, f, l);
    };
    add(kOrvanViewDidLayoutSubviews, l->viewDidLayoutSubviews);
    add(kOrvanViewDidDisappear, l->viewDidDisappear);
    add(kOrvanViewWillDisappear, l->viewWillDisappear);
    add(kOrvanViewDidAppear, l->viewDidAppear);
    add(kOrvanViewWillAppear, l->viewWillAppear);
    add(kOrvanInterfaceWillChangeOrientation, l->interfaceWillChangeOrientation);
    add(kOrvanInterfaceDidChangeOrientation, l->interfaceDidChangeOrientation);
}

void UnregisterViewControllerListener(const ViewControllerListener* l)
{
    pal::NotificationCenter::Default().RemoveObserver(l);
}

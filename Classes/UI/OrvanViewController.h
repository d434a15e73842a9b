/*
 * Declares a shared base that turns shell callbacks into notifications, and two kinds of
 * controller that differ in how they answer the orientation mask. The auto-rotating kind asks the
 * player each time, while the locked kind returns the mask it was built with and applies its
 * orientation when its view is about to appear. Masks hold one bit per orientation, 1 << n for
 * orientation n.
 */
#pragma once
// The root view controllers: auto-rotating, or locked to one orientation.
// They post the view notifications native plugins listen to.
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Shell/View.h"

extern const char* const kOrvanViewDidLayoutSubviews;
extern const char* const kOrvanViewDidDisappear;
extern const char* const kOrvanViewWillDisappear;
extern const char* const kOrvanViewDidAppear;
extern const char* const kOrvanViewWillAppear;
extern const char* const kOrvanInterfaceWillChangeOrientation;
extern const char* const kOrvanInterfaceDidChangeOrientation;

class OrvanViewControllerBase : public pal::ViewController
{
public:
    // True even for locked controllers; what limits rotation is the mask from
    // SupportedInterfaceOrientations.
    bool ShouldAutorotate() const override { return true; }
    bool PrefersStatusBarHidden() const override;
    int PreferredStatusBarStyle() const override;
    void ViewDidLayoutSubviews() override;
    void ViewDidDisappear(bool animated) override;
    void ViewWillDisappear(bool animated) override;
    void ViewDidAppear(bool animated) override;
    void ViewWillAppear(bool animated) override;
    void ViewWillTransitionToSize(pal::Size size, pal::TransitionCoordinator* coordinator) override;
    // Must be followed by DidRotateFromInterfaceOrientation, which turns view animations back on
    // if this call switched them off.
    void WillRotateToInterfaceOrientation(int orientation) override;
    void DidRotateFromInterfaceOrientation(int orientation) override;
    virtual bool IsAutorotating() const { return false; }
};

// The mask is worked out on each call, so a change in the player's enabled orientations shows at
// the next query.
class OrvanDefaultViewController : public OrvanViewControllerBase
{
public:
    int SupportedInterfaceOrientations() const override;
    bool IsAutorotating() const override { return true; }
};

class OrvanLockedViewController : public OrvanViewControllerBase
{
public:
    // The two values are not checked against each other; the caller has to pass a mask that
    // contains 1 << orientation.
    OrvanLockedViewController(int mask, int orientation) : m_Mask(mask), m_Orientation(orientation) {}
    int SupportedInterfaceOrientations() const override { return m_Mask; }
    void ViewWillAppear(bool animated) override;
    int LockedOrientation() const { return m_Orientation; }

private:
    int m_Mask, m_Orientation;
};

// Each pair is a mask and its orientation, with mask = 1 << orientation. Note the landscape
// numbering: left is orientation 4 with mask 16, right is orientation 3 with mask 8.
struct OrvanPortraitOnlyViewController : OrvanLockedViewController { OrvanPortraitOnlyViewController() : OrvanLockedViewController(2, 1) {} };
struct OrvanPortraitUpsideDownOnlyViewController : OrvanLockedViewController { OrvanPortraitUpsideDownOnlyViewController() : OrvanLockedViewController(4, 2) {} };
struct OrvanLandscapeLeftOnlyViewController : OrvanLockedViewController { OrvanLandscapeLeftOnlyViewController() : OrvanLockedViewController(16, 4) {} };
struct OrvanLandscapeRightOnlyViewController : OrvanLockedViewController { OrvanLandscapeRightOnlyViewController() : OrvanLockedViewController(8, 3) {} };

// Listener slots for the seven notifications; an empty slot is not registered.
struct ViewControllerListener
{
    // The address of this struct identifies its observers, so it must stay the same between
    // registering and unregistering.
    std::function<void(const pal::Notification&)> viewDidLayoutSubviews, viewDidDisappear, viewWillDisappear, viewDidAppear,
        viewWillAppear, interfaceWillChangeOrientation, interfaceDidChangeOrientation;
};
void RegisterViewControllerListener(const ViewControllerListener* listener);
void UnregisterViewControllerListener(const ViewControllerListener* listener);

// Status-bar answers from the information dictionary (read once).
void ResetStatusBarCache();

#pragma once
// The launch artwork shown from launch until the first scene is loaded, and
// the activity indicator over it.
#include "Classes/UI/OrvanViewController.h"

#include <string>

class SplashScreen : public pal::View
{
public:
    explicit SplashScreen(pal::Rect frame) : pal::View(frame) { debugName = "SplashScreen"; }
    static SplashScreen* Instance();

    void UpdateOrientation(int orientation);
    void LayoutSubviews() override;
    void FreeSubviews();

    // What is shown: the launch screen file's view, or a launch image.
    const std::string& ImageName() const { return m_ImageName; }
    const std::string& ImagePath() const { return m_ImagePath; }
    pal::View* XibView() const { return m_XibView.get(); }

private:
    std::shared_ptr<pal::View> m_ImageView;
    std::shared_ptr<pal::View> m_XibView;
    std::string m_ImageName, m_ImagePath;
};

class SplashScreenController : public OrvanViewControllerBase
{
public:
    static SplashScreenController* Instance();
    void Create(pal::Window* window);
    int SupportedInterfaceOrientations() const override;
    void ViewWillTransitionToSize(pal::Size size, pal::TransitionCoordinator* coordinator) override;
    void WillRotateToInterfaceOrientation(int orientation) override;
    void DidRotateFromInterfaceOrientation(int orientation) override;
};

struct SplashFlags
{
    bool portrait = false, portraitUpsideDown = false, landscapeRight = false, landscapeLeft = false;
    bool orientationAware = false, launchScreenInUse = false, landscapeOnlyLaunchScreen = false;
    int idiom = 0;
};
const SplashFlags& GetSplashFlags();

void ShowSplashScreen(pal::Window* window);
void HideSplashScreen();

class ActivityIndicator : public pal::View
{
public:
    explicit ActivityIndicator(int style) : m_Style(style) { debugName = "ActivityIndicator"; }
    void Show(pal::View* parent);
    void LayoutSubviews() override;
    int Style() const { return m_Style; }
    bool IsAnimating() const { return m_Animating; }
    void StopAnimating() { m_Animating = false; }
    pal::Point Center() const { return m_Center; }

private:
    int m_Style;
    pal::View* m_Parent = nullptr;
    bool m_Animating = false;
    pal::Point m_Center;
};

void ShowActivityIndicator(pal::View* parent, int style);
void HideActivityIndicator();
ActivityIndicator* GetActivityIndicator();

// The launch image file name for a screen (points), scale, idiom, orientation
// and system version; exposed for tests.
std::string LaunchImageName(pal::Size screenPoints, double scale, int idiom, int orientation, const SplashFlags& flags, bool ios7, bool ios8);

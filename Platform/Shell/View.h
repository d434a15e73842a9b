#pragma once
// Views, windows and view controllers: an in-memory view tree the shell
// builds and tests inspect. Frames are in the superview's points.
#include "Platform/Foundation/Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pal
{
    class Screen;
    class Touch;
    class Window;
    class ViewController;

    using TouchSet = std::vector<std::shared_ptr<Touch>>;
    struct Event
    {
        TouchSet allTouches;
        double timestamp = 0;
    };

    enum LayerKind { kLayerPlain = 0, kLayerGL = 1, kLayerMetal = 2 };

    class View : public std::enable_shared_from_this<View>
    {
    public:
        explicit View(Rect frame = Rect());
        virtual ~View();

        Rect Frame() const { return m_Frame; }
        void SetFrame(Rect frame);
        Rect Bounds() const { return Rect{{0, 0}, m_Frame.size}; }
        void SetBoundsSize(Size size);
        double ContentScaleFactor() const { return m_ContentScale; }
        void SetContentScaleFactor(double s) { m_ContentScale = s; }
        AffineTransform Transform() const { return m_Transform; }
        void SetTransform(const AffineTransform& t) { m_Transform = t; }

        void AddSubview(const std::shared_ptr<View>& v);
        void RemoveFromSuperview();
        void BringSubviewToFront(View* v);
        View* Superview() const { return m_Superview; }
        const std::vector<std::shared_ptr<View>>& Subviews() const { return m_Subviews; }
        Window* GetWindow();
        bool IsDescendantOf(const View* v) const;

        // Layout: SetNeedsLayout marks the view; LayoutIfNeeded lays out marked
        // views of this subtree (the back end does it for the key window every refresh).
        virtual void LayoutSubviews();
        void SetNeedsLayout() { m_NeedsLayout = true; }
        void LayoutIfNeeded();

        virtual LayerKind LayerClass() const { return kLayerPlain; }
        // A copy that shows what this view shows now (a plain view of the same frame).
        virtual std::shared_ptr<View> SnapshotView(bool afterScreenUpdates);

        // Touch callbacks (the event carries every live touch).
        virtual void TouchesBegan(const TouchSet& touches, const Event& event);
        virtual void TouchesMoved(const TouchSet& touches, const Event& event);
        virtual void TouchesEnded(const TouchSet& touches, const Event& event);
        virtual void TouchesCancelled(const TouchSet& touches, const Event& event);

        // Deepest visible view under a point given in this view's coordinates.
        View* HitTest(Point p);
        Point ConvertToWindow(Point p) const;
        Point ConvertFromWindow(Point p) const;

        bool hidden = false;
        bool multipleTouchEnabled = false;
        bool exclusiveTouch = false;
        bool userInteractionEnabled = true;
        bool autoresizesSubviews = true;
        int autoresizingMask = 0;          // 2 flexible width, 16 flexible height
        bool isAccessibilityElement = false;
        std::string debugName;
        // Optional hook a subview may set: told after its superview's layout.
        std::function<void()> onOrvanUpdateViewLayout;

    private:
        Rect m_Frame;
        double m_ContentScale = 1;
        AffineTransform m_Transform;
        View* m_Superview = nullptr;
        std::vector<std::shared_ptr<View>> m_Subviews;
        bool m_NeedsLayout = true;
    };

    class TransitionCoordinator
    {
    public:
        AffineTransform targetTransform;
        std::vector<std::function<void()>> completions;
        void AnimateAlongside(std::function<void()> animation, std::function<void()> completion)
        {
            if (animation) animation();
            if (completion) completions.push_back(std::move(completion));
        }
    };

    class ViewController
    {
    public:
        virtual ~ViewController();

        const std::shared_ptr<View>& GetView() const { return m_View; }
        void SetView(const std::shared_ptr<View>& v) { m_View = v; }

        virtual int SupportedInterfaceOrientations() const { return 30; }
        virtual bool ShouldAutorotate() const { return true; }
        virtual bool PrefersStatusBarHidden() const { return false; }
        virtual int PreferredStatusBarStyle() const { return 0; }
        // The application's current interface orientation.
        virtual int InterfaceOrientation() const;

        virtual void ViewWillAppear(bool animated) { (void)animated; }
        virtual void ViewDidAppear(bool animated) { (void)animated; }
        virtual void ViewWillDisappear(bool animated) { (void)animated; }
        virtual void ViewDidDisappear(bool animated) { (void)animated; }
        virtual void ViewDidLayoutSubviews() {}
        virtual void ViewWillTransitionToSize(Size size, TransitionCoordinator* coordinator) { (void)size; (void)coordinator; }
        // The rotation callbacks of systems before 8.0 (instead of the size transition).
        virtual void WillRotateToInterfaceOrientation(int orientation) { (void)orientation; }
        virtual void DidRotateFromInterfaceOrientation(int orientation) { (void)orientation; }

        ViewController* PresentedViewController() const { return m_Presented.get(); }
        void Present(std::shared_ptr<ViewController> vc) { m_Presented = std::move(vc); }
        void DismissPresented() { m_Presented.reset(); }

        bool wantsFullScreenLayout = false;

    private:
        std::shared_ptr<View> m_View;
        std::shared_ptr<ViewController> m_Presented;
    };

    class Window : public View
    {
    public:
        explicit Window(Rect frame);
        ~Window() override;

        void SetScreen(const std::shared_ptr<Screen>& s) { m_Screen = s; }
        std::shared_ptr<Screen> GetScreen() const { return m_Screen; }
        void SetRootViewController(const std::shared_ptr<ViewController>& vc);
        const std::shared_ptr<ViewController>& RootViewController() const { return m_Root; }
        void MakeKeyAndVisible();
        bool IsKeyWindow() const;
        void LayoutSubviews() override;

    private:
        std::shared_ptr<Screen> m_Screen;
        std::shared_ptr<ViewController> m_Root;
    };

    // View animations on or off (the shell turns them off while it builds the UI).
    void SetViewAnimationsEnabled(bool enabled);
    bool AreViewAnimationsEnabled();
    Window* KeyWindow();
}

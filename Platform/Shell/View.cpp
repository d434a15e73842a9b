/*
 * Maintains the view tree and does layout, hit testing and coordinate conversion over it. A view
 * shares ownership of its subviews, while a child points back with a raw superview pointer, so
 * adding, removing and destroying keep the two sides in step. Size changes and insertions just
 * mark a view; LayoutIfNeeded later does the work from the top down. A shared list of raw window
 * pointers keeps the key window at its end.
 */
#include "Platform/Shell/View.h"
#include "Platform/Shell/Application.h"

#include <algorithm>

namespace pal
{
    namespace
    {
        bool s_Animations = true;
        std::vector<Window*>& KeyWindows()
        {
            static std::vector<Window*> s_Windows;
            return s_Windows;
        }
    }

    void SetViewAnimationsEnabled(bool enabled) { s_Animations = enabled; }
    bool AreViewAnimationsEnabled() { return s_Animations; }
    Window* KeyWindow() { return KeyWindows().empty() ? nullptr : KeyWindows().back(); }

    View::View(Rect frame) : m_Frame(frame) {}

    View::~View()
    {
        // Subviews may have other owners and outlive this view, so their back pointers must not be
        // left dangling.
        for (auto& s : m_Subviews)
            s->m_Superview = nullptr;
    }

    void View::SetFrame(Rect frame)
    {
        // A move alone needs no layout, because subview frames are relative to this view's origin.
        if (frame.size != m_Frame.size)
            m_NeedsLayout = true;
        m_Frame = frame;
    }

    void View::SetBoundsSize(Size size)
    {
        if (size != m_Frame.size)
            m_NeedsLayout = true;
        m_Frame.size = size;
    }

    void View::AddSubview(const std::shared_ptr<View>& v)
    {
        if (!v || v.get() == this)
            return;
        // The argument may refer to the old parent's own list entry, which the removal erases; the
        // copy stays valid. Adding a view that is already a subview moves it to the front.
        std::shared_ptr<View> keep = v;
        keep->RemoveFromSuperview();
        keep->m_Superview = this;
        m_Subviews.push_back(keep);
        keep->m_NeedsLayout = true;
        m_NeedsLayout = true;
    }

    void View::RemoveFromSuperview()
    {
        View* parent = m_Superview;
        if (!parent)
            return;
        std::shared_ptr<View> self = shared_from_this();   // keep alive until we return
        auto& list = parent->m_Subviews;
        list.erase(std::remove_if(list.begin(), list.end(), [this](const std::shared_ptr<View>& s) { return s.get() == this; }), list.end());
        m_Superview = nullptr;
    }

    void View::BringSubviewToFront(View* v)
    {
        auto it = std::find_if(m_Subviews.begin(), m_Subviews.end(), [v](const std::shared_ptr<View>& s) { return s.get() == v; });
        if (it == m_Subviews.end())
            return;
        // The end of the list is the front: HitTest walks it from there.
        std::shared_ptr<View> keep = *it;
        m_Subviews.erase(it);
        m_Subviews.push_back(keep);
    }

    Window* View::GetWindow()
    {
        View* v = this;
        while (v->m_Superview)
            v = v->m_Superview;
        // Null when the topmost view is not a window, as in a tree that is not attached to one.
        return dynamic_cast<Window*>(v);
    }

    // A view counts as its own descendant.
    bool View::IsDescendantOf(const View* v) const
    {
        for (const View* p = this; p; p = p->m_Superview)
            if (p == v)
                return true;
        return false;
    }

    void View::LayoutSubviews()
    {
        for (auto& s : m_Subviews)
        {
            if (!autoresizesSubviews)
                break;
            // Flexible width and height follow the superview's size.
            Rect f = s->Frame();
            // The origin stays and the far edge meets the superview's: a subview at x 20 in a view
            // 320 wide becomes 300 wide, whatever margin it had before.
            if (s->autoresizingMask & 2) f.size.width = m_Frame.size.width - f.origin.x;
            if (s->autoresizingMask & 16) f.size.height = m_Frame.size.height - f.origin.y;
            s->SetFrame(f);
        }
    }

    void View::LayoutIfNeeded()
    {
        if (m_NeedsLayout)
        {
            // Cleared first, so that a resize of this view during its own layout marks it again
            // for the next call.
            m_NeedsLayout = false;
            LayoutSubviews();
        }
        // Over the subviews as they are now (a layout may change the list), held on the
        // stack while there are few.
        const size_t n = m_Subviews.size();
        std::shared_ptr<View> few[8];
        std::vector<std::shared_ptr<View>> many;
        std::shared_ptr<View>* subs = few;
        if (n > 8)
        {
            many = m_Subviews;
            subs = many.data();
        }
        else
            std::copy(m_Subviews.begin(), m_Subviews.end(), few);
        // Runs even if this view was not marked, since a subview can be marked on its own.
        for (size_t i = 0; i < n; ++i)
            subs[i]->LayoutIfNeeded();
    }

    std::shared_ptr<View> View::SnapshotView(bool)
    {
        auto v = std::make_shared<View>(m_Frame);
        v->debugName = "snapshot";
        return v;
    }

    void View::TouchesBegan(const TouchSet&, const Event&) {}
    void View::TouchesMoved(const TouchSet&, const Event&) {}
    void View::TouchesEnded(const TouchSet&, const Event&) {}
    void View::TouchesCancelled(const TouchSet&, const Event&) {}

    View* View::HitTest(Point p)
    {
        // A failed test here rules out the whole subtree, so the part of a subview that sticks out
        // of its parent cannot be hit.
        if (hidden || !userInteractionEnabled || !Bounds().Contains(p))
            return nullptr;
        for (auto it = m_Subviews.rbegin(); it != m_Subviews.rend(); ++it)
        {
            Rect f = (*it)->Frame();
            if (View* hit = (*it)->HitTest(Point{p.x - f.origin.x, p.y - f.origin.y}))
                return hit;
        }
        return this;
    }

    Point View::ConvertToWindow(Point p) const
    {
        // Stops before the root's own origin is added, so the result is relative to the window's
        // corner. A view at (10, 20) inside one at (5, 50), itself placed in the window, maps (1,
        // 1) to (16, 71).
        for (const View* v = this; v && v->m_Superview; v = v->m_Superview)
        {
            p.x += v->m_Frame.origin.x;
            p.y += v->m_Frame.origin.y;
        }
        return p;
    }

    Point View::ConvertFromWindow(Point p) const
    {
        Point o = ConvertToWindow(Point{0, 0});
        return Point{p.x - o.x, p.y - o.y};
    }

    ViewController::~ViewController() = default;

    int ViewController::InterfaceOrientation() const { return Application::Shared().StatusBarOrientation(); }

    Window::Window(Rect frame) : View(frame) {}

    Window::~Window()
    {
        auto& list = KeyWindows();
        // If this was the key window, the one made key before it takes over again.
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }

    void Window::SetRootViewController(const std::shared_ptr<ViewController>& vc)
    {
        m_Root = vc;
        // A root controller that does not support the current interface
        // orientation turns the interface to one it supports.
        if (vc && IsKeyWindow())
        {
            Application& app = Application::Shared();
            int mask = vc->SupportedInterfaceOrientations();
            // Bit n of the mask stands for orientation n, and an empty mask leaves the interface
            // alone. With orientation 1 current and mask 24 (bits 3 and 4), the loop settles on 3.
            if (mask && !(mask & (1 << app.StatusBarOrientation())))
                for (int o : {1, 3, 4, 2})
                    if (mask & (1 << o))
                    {
                        app.SetStatusBarOrientation(o);
                        break;
                    }
        }
        if (vc && vc->GetView())
        {
            // A view that is already in this window keeps its place; AddSubview would bring it to
            // the front.
            if (vc->GetView()->Superview() != this)
                AddSubview(vc->GetView());
            vc->GetView()->SetFrame(Bounds());
        }
    }

    void Window::MakeKeyAndVisible()
    {
        hidden = false;
        auto& list = KeyWindows();
        // Erasing before the push keeps one entry per window, however often it is made key.
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        list.push_back(this);
    }

    bool Window::IsKeyWindow() const { return KeyWindow() == this; }

    void Window::LayoutSubviews()
    {
        // The base pass may resize the root view by its mask, so the full bounds are applied after
        // it. The root view is laid out before its controller is told, so ViewDidLayoutSubviews
        // finds its subviews already placed.
        View::LayoutSubviews();
        if (m_Root && m_Root->GetView())
        {
            View* v = m_Root->GetView().get();
            if (v->Superview() == this)
                v->SetFrame(Bounds());
            v->LayoutIfNeeded();
            m_Root->ViewDidLayoutSubviews();
        }
    }
}

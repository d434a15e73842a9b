/*
 * Gives render delegates the main display's surface and registers them for life-cycle
 * notifications. The array delegate is itself a delegate, and it passes calls on by walking its
 * array with one guarded loop. Its constructor fills the forwarding handlers early because
 * registration, which happens in MainDisplayInited, skips empty ones.
 */
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/NotificationCenter.h"

void RenderPluginDelegate::MainDisplayInited(OrvanDisplaySurfaceBase* surface)
{
    mainDisplaySurface = surface;
    RegisterLifeCycleListener(this);
}

template <class F>
void RenderPluginArrayDelegate::ForEach(F f)
{
    const size_t count = delegateArray.size();
    const auto* first = delegateArray.data();
    for (size_t i = 0; i < count; ++i)
    {
        // Size and storage are compared again before each element, so a change made by one call is
        // caught before the next. With three entries, a push_back during the first call makes the
        // size 4 and the second step raises.
        if (delegateArray.size() != count || delegateArray.data() != first)
            pal::RaiseAssertion("Classes/PluginBase/RenderPluginDelegate", 0, "Collection was mutated while being enumerated.");
        // Null entries are skipped.
        if (RenderPluginDelegate* d = delegateArray[i].get())
            f(*d);
    }
}

RenderPluginArrayDelegate::RenderPluginArrayDelegate()
{
    auto forward = [this](Handler LifeCycleListener::*h) {
        // The handler outlives this constructor, so h is captured by value. It also holds this: a
        // copied array delegate would have handlers that still walk the original's array.
        return [this, h](const pal::Notification& n) {
            ForEach([&](RenderPluginDelegate& d) {
                if (d.*h)
                    (d.*h)(n);
            });
        };
    };
    didBecomeActive = forward(&LifeCycleListener::didBecomeActive);
    willResignActive = forward(&LifeCycleListener::willResignActive);
    didEnterBackground = forward(&LifeCycleListener::didEnterBackground);
    willEnterForeground = forward(&LifeCycleListener::willEnterForeground);
    willTerminate = forward(&LifeCycleListener::willTerminate);
}

void RenderPluginArrayDelegate::MainDisplayInited(OrvanDisplaySurfaceBase* surface)
{
    // The qualified name avoids virtual dispatch, which would call this override again without
    // end.
    RenderPluginDelegate::MainDisplayInited(surface);
    ForEach([&](RenderPluginDelegate& d) { d.MainDisplayInited(surface); });
}

void RenderPluginArrayDelegate::OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* p)
{
    // The delegates share one params object, so a later one sees what an earlier one changed in
    // it.
    ForEach([&](RenderPluginDelegate& d) { d.OnBeforeMainDisplaySurfaceRecreate(p); });
}

void RenderPluginArrayDelegate::OnAfterMainDisplaySurfaceRecreate()
{
    ForEach([](RenderPluginDelegate& d) { d.OnAfterMainDisplaySurfaceRecreate(); });
}

void RenderPluginArrayDelegate::OnFrameResolved()
{
    ForEach([](RenderPluginDelegate& d) { d.OnFrameResolved(); });
}

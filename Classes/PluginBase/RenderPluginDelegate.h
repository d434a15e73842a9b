#pragma once
// Rendering plugins: the main display's surface, and the points around its
// re-creation and presentation. The application delegate's render delegate is
// called directly; a render delegate hears the life-cycle events it answers
// once the main display is initialised.
#include "Classes/PluginBase/LifeCycleListener.h"

#include <memory>
#include <vector>

struct OrvanDisplaySurfaceBase;
struct RenderingSurfaceParams;

class RenderPluginDelegate : public LifeCycleListener
{
public:
    // Keeps the surface and registers this delegate as a life-cycle listener.
    virtual void MainDisplayInited(OrvanDisplaySurfaceBase* surface);
    virtual void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) {}
    virtual void OnAfterMainDisplaySurfaceRecreate() {}
    virtual void OnFrameResolved() {}

    OrvanDisplaySurfaceBase* mainDisplaySurface = nullptr;
};

// Forwards to every delegate of its array, in order (not the launch event).
// The array must not change while it is being walked.
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    RenderPluginArrayDelegate();
    void MainDisplayInited(OrvanDisplaySurfaceBase* surface) override;
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void OnAfterMainDisplaySurfaceRecreate() override;
    void OnFrameResolved() override;

    std::vector<std::shared_ptr<RenderPluginDelegate>> delegateArray;

private:
    template <class F>
    void ForEach(F f);
};

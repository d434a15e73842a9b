#pragma once
// The rendering views: OrvanRenderingView is a view whose layer is a
// rendering surface; OrvanView is the main one, which reports its size and
// orientation to the engine, recreates its surface and forwards touches.
#include "Platform/Shell/View.h"

class OrvanRenderingView : public pal::View
{
public:
    using pal::View::View;
    pal::LayerKind LayerClass() const override;
    // Selects the layer kind every rendering view answers.
    static void InitializeForAPI(int api);
};

class OrvanView : public OrvanRenderingView
{
public:
    OrvanView(pal::Rect frame, double scale);
    explicit OrvanView(pal::Rect frame) : OrvanView(frame, 1.0) {}
    static std::shared_ptr<OrvanView> FromMainScreen();

    void OnUpdateSurfaceSize(pal::Size size);
    void LayoutSubviews() override;
    void WillRotateToOrientation(int to, int from);
    void DidRotate();
    void RecreateGLESSurfaceIfNeeded();
    void RecreateGLESSurface();
    int ContentOrientation() const { return m_CurOrientation; }
    bool NeedsRecreate() const { return m_RecreateView; }
    pal::Size SurfaceSize() const { return m_SurfaceSize; }

    void TouchesBegan(const pal::TouchSet& touches, const pal::Event& event) override;
    void TouchesMoved(const pal::TouchSet& touches, const pal::Event& event) override;
    void TouchesEnded(const pal::TouchSet& touches, const pal::Event& event) override;
    void TouchesCancelled(const pal::TouchSet& touches, const pal::Event& event) override;

private:
    pal::Size m_SurfaceSize;
    int m_CurOrientation = 0;
    bool m_RecreateView = false;
};

#pragma once
// One display connection per screen: its window, its view and the surface
// record the engine draws into. The manager owns them, fans the per-frame
// steps out to the connections with a surface, and keeps the engine's display
// list in step with screens that come and go.
#include "Platform/Foundation/Geometry.h"
#include "Runtime/Player/RenderingTypes.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace pal { class GLContext; class Screen; class View; class Window; }
struct OrvanDisplaySurfaceGLES;

class DisplayConnection
{
public:
    explicit DisplayConnection(const std::shared_ptr<pal::Screen>& screen);
    ~DisplayConnection();

    void CreateWithWindow(const std::shared_ptr<pal::Window>& window, const std::shared_ptr<pal::View>& view);
    void CreateView(bool useForRendering, bool showRightAway = true);
    void ShouldShowWindow(bool show);
    void InitRendering();
    void RecreateSurface(const RenderingSurfaceParams& params);
    void RequestRenderingResolution(pal::Size size);
    void Present();

    pal::Screen* GetScreen() const { return m_Screen.get(); }
    const std::shared_ptr<pal::Screen>& ScreenPtr() const { return m_Screen; }
    pal::Window* GetWindow() const { return m_Window.get(); }
    pal::View* GetView() const { return m_View.get(); }
    pal::Size ScreenSize() const { return m_ScreenSize; }
    OrvanDisplaySurfaceBase* Surface() const { return m_Surface; }
    OrvanDisplaySurfaceGLES* SurfaceGLES() const;
    pal::Size RequestedRenderingSize() const { return m_RequestedRenderingSize; }
    bool NeedRecreateSurface() const { return m_NeedRecreateSurface; }
    bool HasSystemBuffer() const;

private:
    std::shared_ptr<pal::Screen> m_Screen;
    std::shared_ptr<pal::Window> m_Window;
    std::shared_ptr<pal::View> m_View;
    void RecreateSurfaceMTL(const RenderingSurfaceParams& params);
    pal::Size m_ScreenSize;
    OrvanDisplaySurfaceBase* m_Surface = nullptr;
    pal::Size m_RequestedRenderingSize{-1, -1};
    bool m_NeedRecreateSurface = false;
    bool m_Presenting = false;
};

class DisplayManager
{
public:
    static void Initialize();
    static DisplayManager& Instance();
    // Drops the instance and its connections (tests, shutdown).
    static void Destroy();

    DisplayConnection* MainDisplay() const { return m_MainDisplay; }
    int DisplayCount() const { return static_cast<int>(m_Connections.size()); }
    void RegisterScreen(const std::shared_ptr<pal::Screen>& screen);
    DisplayConnection* Display(const pal::Screen* screen) const;
    bool DisplayAvailable(const pal::Screen* screen) const { return Display(screen) != nullptr; }
    void ScreenDidConnect(const pal::Screen* screen);
    void ScreenDidDisconnect(const pal::Screen* screen);
    void UpdateDisplayListInOrvan();
    void EnumerateDisplaysWithBlock(const std::function<void(DisplayConnection*)>& block);
    void StartFrameRendering();
    void EndFrameRendering();
    void Present();
    // The screens with a connection, in the platform's order.
    std::vector<pal::Screen*> Screens() const;

    ~DisplayManager();

private:
    DisplayManager();
    std::vector<std::pair<pal::Screen*, std::unique_ptr<DisplayConnection>>> m_Connections;
    DisplayConnection* m_MainDisplay = nullptr;
};

// Native scale of a screen (1 when it is not a number).
double ScreenNativeScale(const pal::Screen* screen);

// For the engine; the screen is an opaque pointer.
int GetDisplayCount();
bool IsDisplayAvailable(const void* screen);
void GetDisplaySystemSize(const void* screen, int* width, int* height);
void GetDisplayRenderingSize(const void* screen, int* width, int* height);
pal::GLContext* GetMainContextGLES();
void StartFrameRenderingOnDisplays();
void DestroyEngineRenderBuffersOnDisplays();
// Activates a display for rendering: a view and a surface at system size.
void ActivateDisplay(DisplayConnection* connection);

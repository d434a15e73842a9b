/*
 * Ties each connected screen to a window, a view and a rendering surface, and drives those
 * surfaces through the frame. A single DisplayManager owns one DisplayConnection per screen and
 * follows screens as they come and go. A connection builds its surface on demand, for GL or Metal
 * by the selected API, and RecreateSurface brings it in line with new sizes and options. Frame
 * start, frame end and present run over the displays that have a surface, and a requested
 * resolution waits for the next present. The free functions at the end are the engine's way in.
 */
#include "Classes/Orvan/DisplayManager.h"
#include "Classes/Orvan/GlesHelper.h"
#include "Classes/Orvan/MetalHelper.h"
#include "Classes/OrvanAppController.h"
#include "Classes/UI/OrvanView.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/GL/GLContext.h"
#include "Platform/Shell/Screen.h"
#include "Platform/Shell/View.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/ShellInterface.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
    const char* const kFile = "Classes/Orvan/DisplayManager";
    DisplayManager* s_Instance = nullptr;
    bool s_CreatedByInstance = false;
}

// A missing screen or a NaN scale counts as 1. A NaN would otherwise spread into the pixel sizes,
// whose conversion to integers is then undefined.
double ScreenNativeScale(const pal::Screen* screen)
{
    if (!screen)
        return 1.0;
    double s = screen->NativeScale();
    return std::isnan(s) ? 1.0 : s;
}

// --- DisplayConnection -------------------------------------------------------

DisplayConnection::DisplayConnection(const std::shared_ptr<pal::Screen>& screen) : m_Screen(screen)
{
    // The preferred mode is set first because the screen size is read back from the current mode.
    // The screen itself must not be null.
    m_Screen->SetCurrentMode(m_Screen->PreferredMode());
    m_Screen->SetOverscanCompensation(2);
    m_ScreenSize = m_Screen->CurrentMode();
}

DisplayConnection::~DisplayConnection()
{
    if (m_Surface)
    {
        // The api field tells which struct the base pointer really is. For GL the buffers go
        // before the context they were made with, and the memory goes back through free because
        // InitRendering took it from calloc.
        if (m_Surface->api != apiMetal)
        {
            OrvanDisplaySurfaceGLES* s = SurfaceGLES();
            DestroySystemRenderingSurfaceGLES(s);
            DestroyRenderingSurfaceGLES(s);
            DestroySharedDepthbufferGLES(s);
            DestroyEngineRenderBuffersGLES(s);
            if (s->context)
                ReleaseContextGLES(s->context);
            s->context = nullptr;
            s->layer = nullptr;
            std::free(s);
        }
        else
            DeleteDisplaySurfaceMTL(static_cast<OrvanDisplaySurfaceMTL*>(m_Surface));
        m_Surface = nullptr;
    }
}

// The cast is valid only for a surface that isn't Metal, which the assertion guards. With no
// surface yet the result is null, so callers that can come early have to test for it.
OrvanDisplaySurfaceGLES* DisplayConnection::SurfaceGLES() const
{
    if (m_Surface && m_Surface->api == apiMetal)
        pal::RaiseAssertion(kFile, __LINE__, "_surface->api != apiMetal");
    return static_cast<OrvanDisplaySurfaceGLES*>(m_Surface);
}

// False also when there is no surface at all, so ActivateDisplay can use it to decide whether to
// build one.
bool DisplayConnection::HasSystemBuffer() const
{
    if (m_Surface && m_Surface->api == apiMetal)
        return static_cast<OrvanDisplaySurfaceMTL*>(m_Surface)->layer != nullptr;
    return m_Surface && SurfaceGLES()->systemFB != 0;
}

void DisplayConnection::CreateWithWindow(const std::shared_ptr<pal::Window>& window, const std::shared_ptr<pal::View>& view)
{
    m_Window = window;
    m_View = view;
    if (view)
    {
        pal::Size b = view->Bounds().size;
        double s = view->ContentScaleFactor();
        // Points are rounded before scaling: a width of 100.6 at scale 2 gives 101 * 2 = 202
        // pixels. RecreateSurface later replaces the value with one of its own.
        m_ScreenSize = pal::Size{std::round(b.width) * s, std::round(b.height) * s};
    }
}

// Gives a secondary screen its own window and view; the main screen gets them through
// CreateWithWindow instead. Once a view exists further calls change nothing, whatever their
// arguments.
void DisplayConnection::CreateView(bool useForRendering, bool showRightAway)
{
    if (m_Screen == pal::Screen::Main())
        pal::RaiseAssertion(kFile, __LINE__, "DisplayConnection for mainScreen should be created with createWithWindow:andView:");
    if (m_View)
        return;
    auto window = std::make_shared<pal::Window>(m_Screen->Bounds());
    window->SetScreen(m_Screen);
    // Only a display the engine draws to needs the rendering view; otherwise a plain view fills
    // the screen.
    std::shared_ptr<pal::View> view = useForRendering ? std::make_shared<OrvanRenderingView>(m_Screen->Bounds())
                                                      : std::make_shared<pal::View>(m_Screen->Bounds());
    view->SetContentScaleFactor(ScreenNativeScale(m_Screen.get()));
    CreateWithWindow(window, view);
    if (showRightAway)
    {
        window->AddSubview(view);
        window->hidden = false;   // shown on its own screen; the main window stays key
    }
}

void DisplayConnection::ShouldShowWindow(bool show)
{
    if (!m_Window)
        return;
    // When hiding, the window disappears first and is then detached from its screen.
    if (!show)
        m_Window->hidden = true;
    m_Window->SetScreen(show ? m_Screen : nullptr);
}

// Creates the bare surface once, with its device or context but without buffers; RecreateSurface
// adds those. The GL surface points at the view without owning it, so the view has to exist before
// this runs.
void DisplayConnection::InitRendering()
{
    if (m_Surface)
        return;
    int api = OrvanSelectedRenderingAPI();
    if (api == apiMetal)
    {
        OrvanDisplaySurfaceMTL* s = NewDisplaySurfaceMTL();
        s->device = mtl::Ref<mtl::Device>::Retained(static_cast<mtl::Device*>(GetMetalDevice()));
        m_Surface = s;
        return;
    }
    // The zeroed memory matters: systemFB and the sizes start at 0, which makes the first
    // RecreateSurface see a change and build the buffers.
    auto* s = static_cast<OrvanDisplaySurfaceGLES*>(std::calloc(1, sizeof(OrvanDisplaySurfaceGLES)));
    s->layer = m_View.get();
    pal::GLContext* share = GetSelectedGLESContext();
    s->context = CreateContextGLES(share, api);
    s->api = api;
    m_Surface = s;
}

namespace
{
    // With a worker thread holding the device, the GL context is current there only: a
    // surface (re)made from another thread takes the device over for the while, else its
    // GL calls would reach no context and leave the surface without framebuffers.
    class DisplaySurfaceOwnership
    {
    public:
        // Ownership is taken only if a device exists, it runs on a worker thread, this thread has
        // no current context and it isn't the owner already. In all other cases the pointer stays
        // null and both ends do nothing.
        DisplaySurfaceOwnership()
            : m_Device(IsGfxDevice() && GetGfxThreadingMode() == kGfxThreadingModeClientWorkerThread && !pal::GLContext::Current() &&
                               !IsRealGfxDeviceThreadOwner()
                           ? &GetGfxDevice()
                           : nullptr)
        {
            if (m_Device)
                m_Device->AcquireThreadOwnership();
        }
        // Given back when the scope ends, so the takeover covers the whole rebuild and every early
        // return from it.
        ~DisplaySurfaceOwnership()
        {
            if (m_Device)
                m_Device->ReleaseThreadOwnership();
        }
        // A copy would release the same ownership twice.
        DisplaySurfaceOwnership(const DisplaySurfaceOwnership&) = delete;
        DisplaySurfaceOwnership& operator=(const DisplaySurfaceOwnership&) = delete;

    private:
        GfxDevice* m_Device;
    };
}

// Compares the surface with the new parameters and rebuilds only the GL buffers that are affected.
// A render size of 0 or less means the display's own size.
void DisplayConnection::RecreateSurface(const RenderingSurfaceParams& p)
{
    DisplaySurfaceOwnership ownership;
    InitRendering();
    if (m_Surface && m_Surface->api == apiMetal)
    {
        RecreateSurfaceMTL(p);
        return;
    }
    OrvanDisplaySurfaceGLES* s = SurfaceGLES();
    double scale = ScreenNativeScale(m_Screen.get());
    pal::Size b = m_View ? m_View->Bounds().size : pal::Size{};
    m_ScreenSize = pal::Size{b.width * scale, b.height * scale};
    // Fractions are cut off here: a 375 x 667 view at scale 2 gives 750 x 1334, and 201.2 would
    // give 201.
    uint32_t newW = static_cast<uint32_t>(m_ScreenSize.width), newH = static_cast<uint32_t>(m_ScreenSize.height);

    const bool msaa = gGLESMSAASupported != 0;
    bool systemChanged = s->systemW != newW || s->systemH != newH;
    // These tests need the old sizes, so they come before the fields are overwritten. With renderW
    // at -1, an old target of 640 on a 750 wide system counts as changed, while a target of 750
    // doesn't; if the display itself is resized, systemChanged covers it.
    bool targetChanged = (p.renderW > 0 && static_cast<uint32_t>(p.renderW) != s->targetW) ||
                         (p.renderH > 0 && static_cast<uint32_t>(p.renderH) != s->targetH) ||
                         (p.renderW <= 0 && s->targetW != s->systemW) || (p.renderH <= 0 && s->targetH != s->systemH);
    // Without multisampling support the stored count stays 0, so a requested count must not look
    // like a change on every call.
    bool samplesChanged = msaa && s->msaaSamples != p.msaaSampleCount;
    bool cacheChanged = s->useCVTextureCache != p.useCVTextureCache;
    bool depthChanged = s->disableDepthAndStencil != p.disableDepthAndStencil;

    s->disableDepthAndStencil = p.disableDepthAndStencil;
    s->systemW = newW;
    s->systemH = newH;
    s->targetW = p.renderW > 0 ? static_cast<uint32_t>(p.renderW) : newW;
    s->targetH = p.renderH > 0 ? static_cast<uint32_t>(p.renderH) : newH;
    s->msaaSamples = msaa ? p.msaaSampleCount : 0;
    s->useCVTextureCache = p.useCVTextureCache;
    s->srgb = p.srgb;

    bool systemRecreated = false;
    // A framebuffer of 0 means it was never made, so it is created even when the size matches.
    if (systemChanged || s->systemFB == 0)
    {
        CreateSystemRenderingSurfaceGLES(s);
        systemRecreated = true;
    }
    if (samplesChanged || cacheChanged || systemChanged || targetChanged)
        CreateRenderingSurfaceGLES(s);
    // A cache change alone leaves the depth buffer in place, since neither its size nor its sample
    // count differs.
    if (samplesChanged || depthChanged || systemChanged || targetChanged)
        CreateSharedDepthbufferGLES(s);
    // A depth change rebuilds the depth buffer, so the engine's depth handle is
    // remade too; otherwise it would still name the deleted buffer.
    if (samplesChanged || cacheChanged || systemChanged || targetChanged || systemRecreated || depthChanged)
        CreateEngineRenderBuffersGLES(s);
}

// Runs only from RecreateSurface, after InitRendering, so the surface exists and is a Metal one.
// Sizes follow the same rule as for GL: a render size of 0 or less falls back to the system size.
void DisplayConnection::RecreateSurfaceMTL(const RenderingSurfaceParams& p)
{
    auto* s = static_cast<OrvanDisplaySurfaceMTL*>(m_Surface);
    double scale = ScreenNativeScale(m_Screen.get());
    pal::Size b = m_View ? m_View->Bounds().size : pal::Size{};
    m_ScreenSize = pal::Size{b.width * scale, b.height * scale};
    s->systemW = static_cast<uint32_t>(m_ScreenSize.width);
    s->systemH = static_cast<uint32_t>(m_ScreenSize.height);
    s->targetW = p.renderW > 0 ? static_cast<uint32_t>(p.renderW) : s->systemW;
    s->targetH = p.renderH > 0 ? static_cast<uint32_t>(p.renderH) : s->systemH;
    s->msaaSamples = gMetalMSAASupported ? p.msaaSampleCount : 0;
    s->useCVTextureCache = p.useCVTextureCache;
    s->srgb = p.srgb;
    s->disableDepthAndStencil = p.disableDepthAndStencil;
    // Metal surfaces are cheap to remake: all of them follow the new parameters.
    CreateSystemRenderingSurfaceMTL(s);
    CreateRenderingSurfaceMTL(s);
    CreateSharedDepthbufferMTL(s);
    CreateEngineRenderBuffersMTL(s);
    // At a present the device starts the next frame's commands itself, right after.
    if (GfxDeviceMetal* d = GetRealGfxDeviceMetal(); d && !m_Presenting)
        d->StartFrameCommands(s->engineColor, s->engineDepth);
}

// Only records the wish; Present carries it out. Of several requests before the next present the
// last one wins, and a size of 0 x 0 asks for the display's own resolution.
void DisplayConnection::RequestRenderingResolution(pal::Size size)
{
    m_RequestedRenderingSize = size;
    m_NeedRecreateSurface = true;
}

void DisplayConnection::Present()
{
    if (!m_Surface)
        return;
    if (m_Surface->api == apiMetal)
    {
        auto* m = static_cast<OrvanDisplaySurfaceMTL*>(m_Surface);
        PreparePresentMTL(m);
        PresentMTL(m);
        // A requested resolution is carried out here, on the device's thread, after the
        // drawable is scheduled (the frame's buffer keeps the old textures alive).
        if (m_NeedRecreateSurface)
        {
            // Everything except the size is taken from the surface as it is, so a change of
            // resolution keeps the samples, colour space and depth setting.
            RenderingSurfaceParams p{m->msaaSamples, static_cast<int32_t>(m_RequestedRenderingSize.width),
                                     static_cast<int32_t>(m_RequestedRenderingSize.height), m->srgb, m->disableDepthAndStencil,
                                     m->useCVTextureCache};
            // Tells RecreateSurfaceMTL not to start the frame's commands, so it is set only around
            // this call.
            m_Presenting = true;
            RecreateSurface(p);
            m_Presenting = false;
            m_NeedRecreateSurface = false;
            // Replaced by the size really in use: after a request for 0 x 0 it may read 750 x
            // 1334.
            m_RequestedRenderingSize = pal::Size{static_cast<double>(m->targetW), static_cast<double>(m->targetH)};
        }
        return;
    }
    OrvanDisplaySurfaceGLES* s = SurfaceGLES();
    PreparePresentGLES(s);
    PresentGLES(s);
    // The finished frame is presented from the old buffers before they are replaced.
    if (m_NeedRecreateSurface)
    {
        RenderingSurfaceParams p{s->msaaSamples, static_cast<int32_t>(m_RequestedRenderingSize.width), static_cast<int32_t>(m_RequestedRenderingSize.height),
                                 s->srgb, s->disableDepthAndStencil, s->cvTextureCache ? 1 : 0};
        RecreateSurface(p);
        m_NeedRecreateSurface = false;
        m_RequestedRenderingSize = pal::Size{static_cast<double>(s->targetW), static_cast<double>(s->targetH)};
    }
}

// --- DisplayManager ------------------------------------------------------------

DisplayManager::DisplayManager()
{
    pal::NotificationCenter& c = pal::NotificationCenter::Default();
    // The last argument marks the observer as belonging to this object, which is how the
    // destructor removes both at once. Their callbacks capture this and must not outlive it.
    c.AddObserver(pal::kScreenDidConnectNotification, nullptr,
                  [this](const pal::Notification& n) { ScreenDidConnect(static_cast<const pal::Screen*>(n.object)); }, this);
    c.AddObserver(pal::kScreenDidDisconnectNotification, nullptr,
                  [this](const pal::Notification& n) { ScreenDidDisconnect(static_cast<const pal::Screen*>(n.object)); }, this);
    // Screens connected before the observers existed send no new notification, so they are
    // registered by hand.
    for (auto& screen : pal::Screen::All())
        RegisterScreen(screen);
    m_MainDisplay = Display(pal::Screen::Main().get());
}

DisplayManager::~DisplayManager() { pal::NotificationCenter::Default().RemoveObserver(this); }

// Has to come before the first use of Instance, which would create the manager itself; a second
// manager is refused and the existing one stays.
void DisplayManager::Initialize()
{
    if (s_Instance)
    {
        pal::RaiseAssertion(kFile, __LINE__, "[DisplayManager Initialize] called after creating handler");
        return;
    }
    s_Instance = new DisplayManager();
    s_CreatedByInstance = false;
}

DisplayManager& DisplayManager::Instance()
{
    if (!s_Instance)
    {
        s_Instance = new DisplayManager();
        s_CreatedByInstance = true;
    }
    return *s_Instance;
}

// Takes all connections and their surfaces with it, so pointers obtained earlier become invalid. A
// later call of Instance builds a new manager.
void DisplayManager::Destroy()
{
    delete s_Instance;
    s_Instance = nullptr;
}

// Keeps one connection per screen. A screen that is already known gets a fresh connection in its
// old place in the list.
void DisplayManager::RegisterScreen(const std::shared_ptr<pal::Screen>& screen)
{
    for (auto& e : m_Connections)
        if (e.first == screen.get())
        {
            // Checked before the replacement, because that destroys the old connection and would
            // leave m_MainDisplay pointing at freed memory.
            bool wasMain = m_MainDisplay == e.second.get();
            e.second = std::make_unique<DisplayConnection>(screen);
            if (wasMain)
                m_MainDisplay = e.second.get();
            return;
        }
    m_Connections.emplace_back(screen.get(), std::make_unique<DisplayConnection>(screen));
}

DisplayConnection* DisplayManager::Display(const pal::Screen* screen) const
{
    for (auto& e : m_Connections)
        if (e.first == screen)
            return e.second.get();
    return nullptr;
}

void DisplayManager::ScreenDidConnect(const pal::Screen* screen)
{
    // The notification carries a bare pointer, while a connection shares ownership of its screen,
    // so the owning pointer is looked up in the list.
    for (auto& s : pal::Screen::All())
        if (s.get() == screen)
            RegisterScreen(s);
    UpdateDisplayListInOrvan();
}

void DisplayManager::ScreenDidDisconnect(const pal::Screen* screen)
{
    for (auto it = m_Connections.begin(); it != m_Connections.end(); ++it)
    {
        if (it->first != screen)
            continue;
        // Cameras are detached while the surface still exists; erasing the connection destroys the
        // buffers they draw to.
        if (OrvanDisplaySurfaceBase* s = it->second->Surface())
            PlayerDetachCamerasFromSurfaces(s->renderColorBuffer, s->renderDepthBuffer);
        if (m_MainDisplay == it->second.get())
            m_MainDisplay = nullptr;
        m_Connections.erase(it);
        // The erase invalidates the iterator, and a screen has only one entry, so the loop ends
        // here.
        break;
    }
    UpdateDisplayListInOrvan();
}

void DisplayManager::UpdateDisplayListInOrvan() { PlayerUpdateDisplayList(); }

// Connections without a surface are skipped, which is why the callbacks can use Surface() without
// a null test. The order is that of registration.
void DisplayManager::EnumerateDisplaysWithBlock(const std::function<void(DisplayConnection*)>& block)
{
    for (auto& e : m_Connections)
        if (e.second->Surface())
            block(e.second.get());
}

void DisplayManager::StartFrameRendering()
{
    EnumerateDisplaysWithBlock([](DisplayConnection* c) {
        if (c->Surface()->api == apiMetal)
            StartFrameRenderingMTL(static_cast<OrvanDisplaySurfaceMTL*>(c->Surface()));
        else
            StartFrameRenderingGLES(c->SurfaceGLES());
    });
}

void DisplayManager::EndFrameRendering()
{
    EnumerateDisplaysWithBlock([](DisplayConnection* c) {
        if (c->Surface()->api == apiMetal)
            EndFrameRenderingMTL(static_cast<OrvanDisplaySurfaceMTL*>(c->Surface()));
        else
            EndFrameRenderingGLES(c->SurfaceGLES());
    });
}

void DisplayManager::Present()
{
    EnumerateDisplaysWithBlock([](DisplayConnection* c) { c->Present(); });
}

// Lists every registered screen, with or without a surface. The pointers are borrowed and last as
// long as the screens do.
std::vector<pal::Screen*> DisplayManager::Screens() const
{
    std::vector<pal::Screen*> r;
    for (auto& e : m_Connections)
        r.push_back(e.first);
    return r;
}

// --- engine-facing functions ---------------------------------------------------

int GetDisplayCount() { return DisplayManager::Instance().DisplayCount(); }
bool IsDisplayAvailable(const void* screen) { return DisplayManager::Instance().DisplayAvailable(static_cast<const pal::Screen*>(screen)); }

// Makes a display ready to draw to, and does nothing for one that already has its system buffer.
// The view comes first because the GL surface takes it as its layer.
void ActivateDisplay(DisplayConnection* c)
{
    if (!c)
        return;
    if (!c->GetView())
        c->CreateView(true);
    if (!c->Surface() || !c->HasSystemBuffer())
    {
        // No multisampling, the display's own size (-1, -1), no sRGB, depth as the player is set
        // up and no texture cache.
        RenderingSurfaceParams p{0, -1, -1, 0, PlayerDisableDepthAndStencil() ? 1 : 0, 0};
        c->RecreateSurface(p);
        DisplayConnection* main = DisplayManager::Instance().MainDisplay();
        // Another display's surface was just built, so the main GL context is made current again
        // and its frame restarted; later drawing then reaches the main display.
        if (main && main->Surface() && main->Surface()->api != apiMetal)
        {
            MakeCurrentContextGLES(main->SurfaceGLES()->context);
            StartFrameRenderingGLES(main->SurfaceGLES());
        }
    }
}

// Asking for the size activates the display, since the size is kept in the surface. An unknown
// screen gives 0 x 0.
void GetDisplaySystemSize(const void* screen, int* width, int* height)
{
    DisplayConnection* c = DisplayManager::Instance().Display(static_cast<const pal::Screen*>(screen));
    *width = *height = 0;
    if (!c)
        return;
    ActivateDisplay(c);
    *width = static_cast<int>(c->Surface()->systemW);
    *height = static_cast<int>(c->Surface()->systemH);
}

// Same side effect as the system size query, but this is the size the engine renders at, which
// differs once another resolution has been requested.
void GetDisplayRenderingSize(const void* screen, int* width, int* height)
{
    DisplayConnection* c = DisplayManager::Instance().Display(static_cast<const pal::Screen*>(screen));
    *width = *height = 0;
    if (!c)
        return;
    ActivateDisplay(c);
    *width = static_cast<int>(c->Surface()->targetW);
    *height = static_cast<int>(c->Surface()->targetH);
}

// Null under Metal, and also before the main display has a surface.
pal::GLContext* GetMainContextGLES()
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    return main && main->Surface() && main->Surface()->api != apiMetal ? main->SurfaceGLES()->context : nullptr;
}

void StartFrameRenderingOnDisplays() { DisplayManager::Instance().StartFrameRendering(); }

// Drops only the engine's render buffers on each display; the surfaces and their contexts stay.
void DestroyEngineRenderBuffersOnDisplays()
{
    DisplayManager::Instance().EnumerateDisplaysWithBlock([](DisplayConnection* c) {
        if (c->Surface()->api == apiMetal)
            DestroyEngineRenderBuffersMTL(static_cast<OrvanDisplaySurfaceMTL*>(c->Surface()));
        else
            DestroyEngineRenderBuffersGLES(c->SurfaceGLES());
    });
}

// The rendering half of the application delegate: API selection, display
// link and frame pacing, and the engine's graphics callbacks.
#include "Classes/OrvanAppController.h"
#include "Classes/Orvan/DisplayManager.h"
#include "Classes/Orvan/GlesHelper.h"
#include "Classes/Orvan/MetalHelper.h"
#include "Platform/Metal/MetalGLESExecutor.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/UI/OrvanView.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/GL/GLContext.h"
#include "Platform/Helpers/DeviceInfo.h"
#include "Platform/Shell/Application.h"
#include "Platform/Shell/RunLoop.h"
#include "Platform/SocialKit/SocialKit.h"
#include "Classes/PlayerMain.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Player/TouchScreenKeyboard.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
    const char* const kRenderingFile = "Classes/OrvanAppController+Rendering";
    int s_SelectedAPI = 0;
    bool s_Selected = false;
    pal::GLContext* s_ProbeContext = nullptr;
    bool s_InputDrain = false;
    bool s_HaveDrainDate = false;
    // Set by tests in place of the build settings' list.
    bool s_HaveBuildAPIOverride = false;
    std::vector<int> s_BuildAPIOverride;
}

void SetBuildGraphicsAPIs(const int* apis, int count)
{
    s_HaveBuildAPIOverride = count >= 0;
    s_BuildAPIOverride.assign(apis, apis + (count > 0 ? count : 0));
}
int OrvanSelectedRenderingAPI() { return s_SelectedAPI; }
pal::GLContext* GetSelectedGLESContext() { return s_ProbeContext; }
namespace
{
    mtl::Ref<mtl::Bundle> s_MetalBundle;
    mtl::Ref<mtl::Device> s_MetalDevice;

    // The project's Metal stand-in is found only when a setting asks for it:
    // ORVAN_METAL_STAND_IN=gles draws with OpenGL ES, =validating draws nothing.
    void EnableMetalStandInFromSettings()
    {
        const char* v = std::getenv("ORVAN_METAL_STAND_IN");
        if (!v || !*v || mtl::IsSystemDeviceEnabled())
            return;
        mtl::Device::Options o;
        if (std::strcmp(v, "gles") == 0)
            o.executor = std::make_shared<mtl::GLESExecutor>();
        else if (std::strcmp(v, "validating") != 0)
            return;   // the player refuses other values before it starts
        mtl::EnableSystemDevice(true, o);
    }

    // Loads the framework and makes the system device; false leaves nothing loaded.
    bool LoadMetal()
    {
        EnableMetalStandInFromSettings();
        if (!mtl::IsSystemDeviceEnabled())
            return false;
        s_MetalBundle = mtl::Bundle::Load();
        s_MetalDevice = mtl::CreateSystemDefaultDevice();
        if (!s_MetalDevice)
            s_MetalBundle = nullptr;
        return s_MetalDevice != nullptr;
    }
}

void* GetMetalBundle() { return s_MetalBundle.Get(); }
void* GetMetalDevice() { return s_MetalDevice.Get(); }

void ResetRenderingAPISelection()
{
    if (s_ProbeContext)
        ReleaseContextGLES(s_ProbeContext);
    s_ProbeContext = nullptr;
    s_SelectedAPI = 0;
    s_Selected = false;
    s_HaveDrainDate = false;
    s_MetalDevice = nullptr;
    s_MetalBundle = nullptr;
}

void OrvanAppController::SelectRenderingAPI()
{
    if (s_Selected)
        pal::RaiseAssertion(kRenderingFile, 100, "[OrvanAppController selectRenderingApi] called twice");
    s_Selected = true;
    // Only the first three entries of the build's list count.
    int listed[3] = {};
    int count = 0;
    if (s_HaveBuildAPIOverride)
        for (; count < 3 && count < static_cast<int>(s_BuildAPIOverride.size()); ++count)
            listed[count] = RenderingAPIFromBuildValue(s_BuildAPIOverride[count]);
    else
        count = PlayerGetRenderingAPIs(3, listed);
    std::vector<int> apis;
    for (int i = 0; i < count && i < 3; ++i)
        if (listed[i] != 0)
            apis.push_back(listed[i]);
    if (apis.empty())
        apis.push_back(apiOpenGLES2);
    s_SelectedAPI = 0;
    for (int api : apis)
    {
        if (api == apiMetal)
        {
            if (GetShellFlags().ios80 && LoadMetal())
            {
                s_SelectedAPI = api;
                break;
            }
            continue;
        }
        if (api == apiOpenGLES3 && !GetShellFlags().ios70)
            continue;
        if (pal::GLContext* c = CreateContextGLES(nullptr, api))
        {
            s_ProbeContext = c;
            s_SelectedAPI = api;
            break;
        }
    }
}

int OrvanAppController::RenderingAPI()
{
    if (s_SelectedAPI == 0)
    {
        pal::RaiseAssertion(kRenderingFile, 106, "[OrvanAppController renderingAPI] called before [OrvanAppController selectRenderingApi]");
    }
    return s_SelectedAPI;
}

void OrvanAppController::CreateDisplayLink()
{
    m_DisplayLink = std::make_unique<pal::DisplayLink>([this] { RepaintDisplayLink(); });
    CallbackFramerateChange(PlayerGetTargetFrameRate());
    m_DisplayLink->AddToRunLoop(pal::RunLoop::Main());
}

void OrvanAppController::RepaintDisplayLink()
{
    m_DisplayLink->SetPaused(true);
    if (!GetShellFlags().didResignActive)
        Repaint();
    m_DisplayLink->SetPaused(false);
}

void OrvanAppController::Repaint()
{
    CheckOrientationRequest();
    if (m_OrvanView)
        m_OrvanView->RecreateGLESSurfaceIfNeeded();
    ShowPendingKeyboard();
    if (!PlayerIsPaused())
        PerformFrame();
}

void PerformFrame()
{
    OrvanAppController* app = GetAppController();
    DisplayConnection* main = app ? app->MainDisplay() : nullptr;
    OrvanDisplaySurfaceGLES* surface = main && main->Surface() && main->Surface()->api != apiMetal ? main->SurfaceGLES() : nullptr;
    ScopedContextGLES scope(surface);
    if (!PlayerIsPaused())
        PlayerUpdateInputBeforeFrame();
    pal::Application& shared = pal::Application::Shared();
    // The run's end as known now: a scenario's terminate once its frame is known ends it before -frames;
    // a screenshot step's refresh is drawn up to as the end is.
    // A window on the fixed step runs on the virtual clock as headless does: -draw-last holds there too.
    const bool virtualClock = shared.IsHeadless() || shared.Options().fixedStep;
    SetPlayerLoopDraws(PlayerRefreshDraws(shared.RefreshesRun(), shared.KnownRunEnd(), shared.NextKnownScreenshot(), virtualClock));
    // The social network's answers to calls of the frames before arrive between frames.
    pal::SocialKit::Shared().DeliverAnswers();
    PlayerRunLoop();
    if (!s_HaveDrainDate)
        s_HaveDrainDate = true;   // the date of the first frame; later drains run before it, so they never wait
    if (s_InputDrain && !shared.IsIgnoringInteractionEvents())
        shared.PumpMainQueue();
}

void OrvanAppController::CallbackGfxInited()
{
    if (s_SelectedAPI == apiMetal)
        InitRenderingMTL();
    else
        InitRenderingGLES();
    GetShellFlags().graphicsInitialised = true;
    ShouldAttachRenderDelegate();
    if (m_RenderDelegate && m_MainDisplay)
        m_RenderDelegate->MainDisplayInited(m_MainDisplay->Surface());
    if (m_OrvanView)
        m_OrvanView->RecreateGLESSurface();
    if (m_MainDisplay && m_MainDisplay->Surface())
        m_MainDisplay->Surface()->allowScreenshot = 1;
}

void OrvanAppController::CallbackPresent()
{
    const ShellFlags& f = GetShellFlags();
    if (!f.skipPresent && !f.didResignActive)
        DisplayManager::Instance().Present();
}

void OrvanAppController::CallbackFramerateChange(int target)
{
    int interval = target <= 0 ? 1 : static_cast<int>(60.0f / static_cast<float>(target));
    if (interval <= 0)
        interval = 1;
    s_InputDrain = interval == 1 && DeviceProcessorCount() > 1 && !GetShellFlags().ios100;
    if (m_DisplayLink)
        m_DisplayLink->SetFrameInterval(interval);
}

bool OrvanAppController::Paused() const { return PlayerIsPaused(); }
// Through the engine's switch: the pause message, time, audio, callbacks and the preferences save.
void OrvanAppController::SetPaused(bool paused) { PlayerSetPaused(paused); }

void NotifyGfxInited() { if (OrvanAppController* a = GetAppController()) a->CallbackGfxInited(); }
void NotifyPresent() { if (OrvanAppController* a = GetAppController()) a->CallbackPresent(); }
void NotifyFramerateChange(int rate) { if (OrvanAppController* a = GetAppController()) a->CallbackFramerateChange(rate); }

void InitMainDisplayRendering()
{
    if (OrvanAppController* a = GetAppController())
        if (a->MainDisplay())
            a->MainDisplay()->InitRendering();
}

RenderSurfaceHandle GetMainDisplayRenderColorBuffer()
{
    OrvanAppController* a = GetAppController();
    return a && a->MainDisplay() && a->MainDisplay()->Surface() ? a->MainDisplay()->Surface()->renderColorBuffer : nullptr;
}

RenderSurfaceHandle GetMainDisplayRenderDepthBuffer()
{
    OrvanAppController* a = GetAppController();
    return a && a->MainDisplay() && a->MainDisplay()->Surface() ? a->MainDisplay()->Surface()->renderDepthBuffer : nullptr;
}

void EndMainDisplayFrameRendering() { DisplayManager::Instance().EndFrameRendering(); }

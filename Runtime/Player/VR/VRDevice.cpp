/*
 * Keeps the registered headset definitions, builds at most one device from them and drives it
 * through the plug-in's callbacks. VRModuleGraphicsInitialized picks a device without initialising
 * it, VRModuleReconcile initialises and starts it, and VRModuleFrameStart handles quit, focus,
 * presence and reloads once a frame. During a frame the device chooses a set of eye textures in
 * BeforeRender, points cameras at it in BeginEye, hands the result over in AfterRender and moves
 * to the next set in EndOfFrame. These frame steps do nothing unless the device is running and the
 * headset present. PublishDevice keeps the module's pointer and the engine's in step.
 */
#include "Runtime/Player/VR/VRDevice.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Utilities/BootOptions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Texture/TextureCopy.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Player/IAudio.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Player/VR/VRNodeTracker.h"
#include "Runtime/Player/VR/VRSplashScreen.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Player/ScreenManager.h"

namespace
{
// Folds only the letters A to Z; other bytes must match exactly. Both strings have to end
// together: "Abc" equals "aBC", but "abc" and "abcd" differ at the fourth character.
bool SameNameIgnoringCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const char ca = (*a >= 'A' && *a <= 'Z') ? char(*a - 'A' + 'a') : *a;
        const char cb = (*b >= 'A' && *b <= 'Z') ? char(*b - 'A' + 'a') : *b;
        if (ca != cb)
            return false;
        if (!ca)
            return true;
    }
}

// The name is a fixed-size array that may be filled to its last byte without a terminating zero,
// so the length is bounded by the array.
std::string DefinitionName(const VRDeviceDefinition& d) { return std::string(d.name, strnlen(d.name, sizeof(d.name))); }

// What the module remembers beyond the life of one device. A device asks for its own replacement
// by setting the reload fields, and VRModuleFrameStart acts on them after the device's methods
// have returned.
struct VRModuleRecord
{
    bool reloadRequested = false;
    // Stays set until a Start leaves the device running, so a start that fails is tried again in
    // the next frame.
    bool startAfterReload = false;
    std::vector<std::string> reloadList;
    std::string currentName = "None";
    // False for a device that was built but whose plug-in has not been initialised yet, the state
    // VRModuleGraphicsInitialized leaves behind.
    bool currentInitialised = false;
};

VRModuleRecord& Module()
{
    // Allocated once and not freed, so the record can still be used while other statics are being
    // destroyed.
    static VRModuleRecord* record = new VRModuleRecord();
    return *record;
}

// Copies at stable addresses: a device keeps pointing at its definition. A copy
// replaced while a device still wraps it stays alive (retired) until that device goes.
std::vector<std::unique_ptr<VRDeviceDefinition>>& Definitions()
{
    static auto* list = new std::vector<std::unique_ptr<VRDeviceDefinition>>();
    return *list;
}
std::vector<std::unique_ptr<VRDeviceDefinition>>& RetiredDefinitions()
{
    static auto* list = new std::vector<std::unique_ptr<VRDeviceDefinition>>();
    return *list;
}

VRLoopHookInstaller s_Hooks;

void ScreenSize(int& w, int& h)
{
    w = h = 0;
    if (const ScreenManagerIPhone* screen = GetScreenManagerPtr())
    {
        w = screen->GetWidth();
        h = screen->GetHeight();
    }
}

void FenceAndWait()
{
    // Inserts a fence and waits for it at once, so the caller continues only when the graphics
    // commands queued before it have been dealt with. Without a graphics device it does nothing.
    if (GfxDevice* d = GetUncheckedGfxDevice())
        d->WaitOnCPUFence(d->InsertCPUFence());
}

// One set of eye textures. Two separate textures fill both places; the double-wide and array
// layouts use place 0 for both eyes and leave place 1 null. Layout 0 means the set has no
// textures.
struct EyeTextureEntry
{
    RenderTexture* textures[2] = {};
    uint32_t layout = 0;
    int set = 0;
    // The surfaces the back end handed over for each eye, so their destruction finds the eye. The
    // back end may run on the rendering thread: these and the ids are read under the ring lock.
    TextureID textureIDs[2] = {};
    const GfxRenderSurface* surfaces[2] = {};
};

// A headset's audio device: 16 bytes, or none (all zero).
bool SameAudioIdentifier(const uint8_t* identifier, const uint8_t (&stored)[16])
{
    static const uint8_t none[16] = {};
    return std::memcmp(identifier ? identifier : none, stored, 16) == 0;
}
void CopyAudioIdentifier(const uint8_t* identifier, uint8_t (&stored)[16])
{
    if (identifier)
        std::memcpy(stored, identifier, 16);
    else
        std::memset(stored, 0, 16);
}

// 32-bit like the estimate devices were sized against: past it, no memory.
int32_t EyeTextureMemory(int width, int height, int samples)
{
    // Counts 4 + 4 bytes for each pixel and sample, in 64 bits so the product itself cannot wrap
    // at these sizes. 1024 by 1024 with 4 samples gives 33554432; 16384 by 16384 with 1 sample
    // gives 2147483648, one past the limit, so -1. Callers treat 0 as a failure too.
    const int64_t bytes = int64_t(width) * height * (4 + 4) * std::max(1, samples);
    return bytes > INT32_MAX ? -1 : int32_t(bytes);
}

class VRDevice final : public IVRDevice
{
public:
    explicit VRDevice(const VRDeviceDefinition& definition) : m_Definition(&definition)
    {
        // The zeroed state leaves the plug-in callbacks null until initialise fills them in, which
        // is why uses of them are guarded by a null test. The orientation is saved here, before
        // Initialise can change it.
        std::memset(&m_State, 0, sizeof(m_State));
        if (const ScreenManagerIPhone* screen = GetScreenManagerPtr())
            m_SavedOrientation = screen->GetRequestedOrientation();
    }
    // The order matters. The splash was built with a reference to this device, so it goes while
    // the device is whole. StopRendering still uses the node tracker to give cameras their poses
    // back, so the tracker goes later. The shutdown event is followed by a fence, so the render
    // work is through before the remaining objects are destroyed and the plug-in hears that the
    // device is gone.
    ~VRDevice() override
    {
        if (s_Hooks.clear)
            s_Hooks.clear();
        m_Splash.reset();
        StopRendering();
        if (GetUncheckedGfxDevice())
        {
            if (m_State.renderEvent)
                SendRender(kVRRenderShutdown, 0);
            FenceAndWait();
        }
        m_Nodes.reset();
        // Held by instance ID rather than by pointer, so a material that was already destroyed
        // elsewhere is simply not found.
        if (Object* mask = m_OcclusionMaterial ? FindObjectByInstanceID(m_OcclusionMaterial) : nullptr)
            DestroyObject(mask);
        DestroyEyeTextures();
        SendMain(kVRMainDestroyed, 0);
        // The orientation is put back only when this device changed it; otherwise a choice made by
        // the application in the meantime would be overwritten.
        if (m_OrientationRequested)
            if (ScreenManagerIPhone* screen = GetScreenManagerPtr())
                screen->SetRequestedOrientation(m_SavedOrientation);
        if (IAudio* audio = GetIAudio())
            audio->SelectOutputDriver(nullptr);
    }

    bool Initialise()
    {
        // Without an initialise callback the device counts as refused. On false nothing is undone
        // here; the caller has to delete the device or replace it.
        if (!m_Definition->initialise || !m_Definition->initialise(&m_State))
            return false;
        // Must follow the initialise callback, since that is what fills in tracksNodes. Without a
        // tracker the eye matrices are derived from the camera alone.
        if (m_State.tracksNodes)
            m_Nodes = std::make_unique<VRNodeTracker>(m_State);
        if (s_Hooks.install)
            s_Hooks.install();
        ApplyAudioOutput();
        // Headsets show landscape left.
        if (ScreenManagerIPhone* screen = GetScreenManagerPtr(); screen && !(screen->GetRequestedOrientation() == 3 && screen->GetScreenOrientation() == 3))
        {
            screen->SetRequestedOrientation(3);
            m_OrientationRequested = true;
        }
        return true;
    }

    // Also called for a device that already runs: the remembered camera poses, both scales and the
    // frame counter are then reset, and the early return leaves the textures and the plug-in's
    // start events alone.
    void Start()
    {
        if (m_Nodes)
            m_Nodes->RestoreCameras();
        // A definition without a presence callback counts as absent, so such a device does not get
        // past the return below.
        m_Present = m_Definition->presence ? m_Definition->presence() : false;
        m_MirrorEnabled = true;
        SetRenderScale(1.0f);
        SetViewportScale(1.0f);
        m_FrameCounter = 0;
        if (m_Running || !m_Present)
            return;
        // The plug-in hears of the start on the render side first, and the fence makes sure that
        // has been handled before it is told of the presence, of the main start and, through
        // texture creation, of its surfaces.
        SendRender(kVRRenderStart, 0);
        FenceAndWait();
        if (m_State.becamePresent)
            m_State.becamePresent(&m_State);
        SendMain(kVRMainStarted, 0);
        // m_Running is set before the result is tested because StopRendering sends its stop events
        // only for a running device. A failed creation then still gives the plug-in a stop for the
        // start it was sent.
        const bool made = CreateEyeTextures();
        m_Running = true;
        if (!made)
            StopRendering();
    }

    void TrackPresence()
    {
        // The plug-in can ask for a restart at any frame. It is served in place with the same
        // device, unlike the return of an absent headset, which goes through a module reload.
        if (m_State.restart && m_State.restart())
        {
            StopRendering();
            Start();
        }
        const bool present = m_Definition->presence ? m_Definition->presence() : false;
        // Sent only on the change from absent to present, not in every frame the headset is there.
        if (present && !m_Present && m_State.becamePresent)
            m_State.becamePresent(&m_State);
        if (!present || !m_Definition->presence)
            std::memset(m_State.modelName, 0, sizeof(m_State.modelName));
        m_Present = present;
        if (present && m_RestartPending)
        {
            // Only flags are set: the reload deletes this very object, which must not happen
            // inside one of its own methods. The list holds just this definition's name, so the
            // same kind of headset comes back.
            VRModuleRecord& m = Module();
            m.reloadRequested = m.startAfterReload = true;
            m.reloadList = {DefinitionName(*m_Definition)};
            m_RestartPending = false;
        }
        else if (!present && m_Running)
        {
            // Losing the headset stops rendering but keeps the device, and m_RestartPending
            // remembers that it had been running. A headset that was not running when it vanished
            // therefore does not trigger a reload on its return.
            StopRendering();
            m_RestartPending = true;
        }
    }

    // Quit and focus (per frame): the headset's quit request ends the player; losing its
    // focus stops the cameras (a player that runs in the background) or pauses the player
    // until the focus returns.
    void QuitAndFocus()
    {
        if (!m_Running)
            return;
        PlayerEngineServices& services = GetPlayerEngineServices();
        // Returns without looking at the focus, so a quitting player is not also paused or put to
        // sleep here.
        if (m_State.quit && m_State.quit())
        {
            if (services.inputSetQuitRequested)
                services.inputSetQuitRequested();
            return;
        }
        if (!m_State.unfocused)
            return;
        const bool unfocused = m_State.unfocused();
        if (services.runInBackground && services.runInBackground())
        {
            if (unfocused && !m_RenderingDisabledForFocus)
            {
                // Cameras stop before their target textures are destroyed, and on the way back the
                // textures exist before the cameras start again. The flag makes each step run once
                // per change of focus, not in every frame.
                SetCameraRendering(false);
                DestroyEyeTextures();
                m_RenderingDisabledForFocus = true;
            }
            else if (!unfocused && m_RenderingDisabledForFocus)
            {
                // When the textures cannot be made, StopRendering already turns the cameras on and
                // clears the flag; the two lines after it then repeat the same values.
                if (!CreateEyeTextures())
                    StopRendering();
                SetCameraRendering(true);
                m_RenderingDisabledForFocus = false;
            }
            return;
        }
        if (unfocused && !m_UnfocusedPaused)
        {
            // Tells a pause made here from one made by the application. CanChangePauseState relies
            // on it, and only a pause marked this way is lifted below.
            m_UnfocusedPaused = true;
            SetPlayerPause(1, true);
        }
        // Runs in every unfocused frame, including the one that began the pause. The plug-in's
        // wait, or a sleep of 0.1 where it has none, keeps the paused loop from spinning.
        if (m_UnfocusedPaused && unfocused)
        {
            if (m_State.waitWhileUnfocused)
                m_State.waitWhileUnfocused();
            else
                Thread::Sleep(0.1);
        }
        else if (m_UnfocusedPaused)
        {
            SetPlayerPause(0, true);
            m_UnfocusedPaused = false;
        }
    }

    bool IsRenderingDisabledForFocus() const { return m_RenderingDisabledForFocus; }
    const VRDeviceDefinition& Definition() const { return *m_Definition; }
    const VRDeviceState& State() const { return m_State; }
    float GetRenderScale() const { return m_RenderScale; }
    bool HasEyeTextures() const { return !m_Ring.empty(); }
    const std::vector<EyeTextureEntry>& Ring() const { return m_Ring; }

    // IVRDevice
    bool IsActive() const override { return m_Running && m_Present; }
    // Running lasts from a successful Start to StopRendering, whereas active also needs the
    // headset present at the last check. Shutdown work has to go by running, since presence may
    // already be lost.
    bool IsRunning() const override { return m_Running; }
    void* InvokeDefinitionCallback() override { return m_Definition->auxiliary ? m_Definition->auxiliary() : nullptr; }
    bool IsActiveWithDefinitionFlag() const override { return IsActive() && m_Definition->flag; }
    bool UsesNativeStereoTargets() const override { return m_Definition->nativeStereoTargets != 0; }
    // May be called at any time, also when nothing runs: the cameras get their poses back and any
    // textures go, but the stop events are sent only to a device that was running. The render-side
    // stop is fenced before the main-side one, mirroring Start.
    void StopRendering() override
    {
        if (m_Nodes)
            m_Nodes->RestoreCameras();
        DestroyEyeTextures();
        if (m_Running)
        {
            SendRender(kVRRenderStop, 0);
            FenceAndWait();
            SendMain(kVRMainStopped, 0);
        }
        m_Running = false;
        // Focus loss may have switched the cameras off. Nothing would switch them on again once
        // the device has stopped, because QuitAndFocus returns early for a device that does not
        // run.
        if (m_RenderingDisabledForFocus)
        {
            SetCameraRendering(true);
            m_RenderingDisabledForFocus = false;
        }
    }
    // Only marks the textures; Update replaces them at its next call. A plug-in can thus ask from
    // inside a callback without losing the textures in use at that moment.
    void RequestEyeTextureRecreation() override { m_EyeTexturesStale = true; }
    void BeforeRender() override
    {
        if (!IsActive())
            return;
        // The request is served once, before the plug-in's event, and has nothing to do with the
        // eye textures, which have their own clear at creation.
        if (m_BackBufferClearPending)
        {
            RenderTexture::SetActive(nullptr);
            GraphicsHelper::Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0, nullptr);
            m_BackBufferClearPending = false;
        }
        SendRender(kVRRenderBeforeRender, m_FrameCounter);
        // Fence mode 2 waits here for the fence that EndOfFrame inserted one frame earlier, so the
        // processor may run ahead by a frame but not further. 0 means no fence is waiting.
        if (m_State.fenceMode == 2 && m_PendingFence)
        {
            if (GfxDevice* d = GetUncheckedGfxDevice())
                d->WaitOnCPUFence(m_PendingFence);
            m_PendingFence = 0;
        }
        SendMain(kVRMainBeforeRender, m_FrameCounter);
        if (!m_Ring.empty())
        {
            // The sets take turns: with 3 sets, frame 7 uses set 1 and frame 8 uses set 2.
            EyeTextureEntry* frame = &m_Ring[m_FrameCounter % m_Ring.size()];
            if (m_ViaIntermediate)
            {
                // Cameras draw into the engine's own textures, and this frame's set is only the
                // target that AfterRender copies to. Without the detour the cameras draw into the
                // set directly.
                m_CurrentEntry = &m_Intermediate;
                m_DeviceEntry = frame;
            }
            else
                m_CurrentEntry = frame;
        }
        // The nodes are read here as well as in Update, so the cameras are placed from poses taken
        // just before rendering. The tracker starts from each camera's remembered pose, so the
        // second move does not add to the first.
        UpdateNodesAndCameras();
    }
    void Update() override
    {
        if (!IsActive())
            return;
        // While the focus loss has taken the textures away, the request is dropped rather than
        // kept: QuitAndFocus makes new ones from the current settings when the focus returns.
        if (m_EyeTexturesStale && !m_RenderingDisabledForFocus)
        {
            DestroyEyeTextures();
            if (!CreateEyeTextures())
                StopRendering();
        }
        m_EyeTexturesStale = false;
        SendMain(kVRMainUpdate, m_FrameCounter);
        UpdateNodesAndCameras();
        // A headset that changes its audio devices while it runs gets them chosen again.
        if (m_Definition->audioOutput && m_Definition->audioInput &&
            (!SameAudioIdentifier(m_Definition->audioOutput(), m_AudioOutput) || !SameAudioIdentifier(m_Definition->audioInput(), m_AudioInput)))
            ApplyAudioOutput();
    }
    void RequestBackBufferClear() { m_BackBufferClearPending = true; }
    // The headset's audio devices become the audio module's drivers; a refused output falls back
    // to the default and is tried again when the headset's identifiers next differ.
    void ApplyAudioOutput()
    {
        IAudio* audio = GetIAudio();
        // A missing or disabled audio module leaves the stored identifiers unchanged, so they keep
        // differing from the headset's and a later check in Update tries again.
        if (!audio || audio->IsAudioDisabled())
            return;
        if (m_Definition->audioOutput)
        {
            const uint8_t* output = m_Definition->audioOutput();
            if (audio->SelectOutputDriver(output))
                CopyAudioIdentifier(output, m_AudioOutput);
            else
                WarningString("VR: Error setting active audio output driver.  Falling back to default.");
        }
        if (m_Definition->audioInput)
        {
            const uint8_t* input = m_Definition->audioInput();
            audio->SetInputDriver(input);
            CopyAudioIdentifier(input, m_AudioInput);
        }
    }
    void FixedUpdate() override
    {
        if (IsActive())
            SendMain(kVRMainFixedUpdate, 0);
    }
    void AfterRender() override
    {
        if (!IsActive())
            return;
        // The copy has to come before the submit event, which hands this frame's set to the
        // plug-in.
        CopyIntoDeviceTextures();
        SendRender(kVRRenderSubmit, m_FrameCounter);
        // Mode 1 waits in the same frame, right after the submit; mode 2 puts the wait off to the
        // next BeforeRender. Any other value does not wait.
        if (m_State.fenceMode == 1)
            FenceAndWait();
        SendMain(kVRMainAfterRender, m_FrameCounter);
    }
    void EndOfFrame() override
    {
        if (!IsActive())
            return;
        SendRender(kVRRenderEndOfFrame, m_FrameCounter);
        SendMain(kVRMainEndOfFrame, m_FrameCounter);
        if (m_State.fenceMode == 2)
            if (GfxDevice* d = GetUncheckedGfxDevice())
                m_PendingFence = d->InsertCPUFence();
        // Advanced last, so the events of one frame carry the same number and the next
        // BeforeRender picks the next set of textures.
        ++m_FrameCounter;
    }
    void OnPauseStateChanged(bool paused) override
    {
        if (!IsActive())
            return;
        // Only a resume asks the graphics side about its state. The answer decides whether a
        // message is logged; the pause event goes to the plug-in either way.
        if (!paused)
        {
            PlayerLoopServices& loop = GetPlayerLoopServices();
            if (loop.gfxHandleInvalidState && !loop.gfxHandleInvalidState())
                LogString("Could not recreate Oculus VR window because GfxDevice is in an invalid state (device lost)");
        }
        SendRender(kVRRenderPauseState, paused ? 1 : 0);
    }
    void BeginStereoCamera(bool singlePass) override
    {
        if (IsActive())
            SendMain(kVRMainBeginStereoCamera, singlePass ? 1 : 0);
    }
    bool PacesFrames() const override { return IsActive() && m_State.pacesFrames; }
    bool UsesMonoSkyScale() const override { return IsActive() && !m_State.farPlaneSky; }
    bool HasFieldOfView() const override { return IsActive() && m_State.hasFieldOfView; }
    float GetFieldOfView() const override { return m_State.fieldOfView; }
    bool HasAspect() const override { return IsActive() && m_State.hasAspect; }
    float GetAspect() const override { return m_State.aspect; }
    int GetEyeTextureWidth() const override { return EyeTextureSize(true); }
    int GetEyeTextureHeight() const override { return EyeTextureSize(false); }
    void OnRenderThreadEvent(int event, uint32_t data) override
    {
        // The plug-in issues graphics calls of its own inside the callback, so it is bracketed to
        // let the graphics device prepare for them and recover afterwards. SendRender calls this
        // directly, so events sent that way run on the caller's thread.
        GfxDevice* d = GetUncheckedGfxDevice();
        if (d)
            d->BeginPluginRendering();
        if (m_State.renderEvent)
            m_State.renderEvent(event, data);
        if (d)
            d->EndPluginRendering();
    }
    bool HasUnfocusedQuery() const override { return m_Running && m_State.unfocused; }
    bool CanChangePauseState(int newState) override
    {
        // Only one case can be refused: lifting (state 0) the pause that QuitAndFocus made for
        // lost focus. It is allowed as soon as the plug-in reports that the focus is back.
        if (!m_Running || !m_State.unfocused || newState != 0 || !m_UnfocusedPaused)
            return true;
        return !m_State.unfocused();
    }
    void BeginEye(Camera* camera, int eye, bool fullWidth) override
    {
        if (!IsActive())
            return;
        m_CurrentEye = eye;
        if (GfxDevice* d = GetUncheckedGfxDevice())
            d->SetStereoEyeIndex(eye);
        const EyeTextureEntry* entry = CurrentEntry();
        // Separate textures are chosen by eye; the shared layouts use texture 0 for both. When the
        // device describes no eye textures the camera keeps its own target.
        if (camera && m_Desc.setCount >= 1 && entry)
            camera->SetTargetTexture(entry->textures[entry->layout == kVRStereoTwoTextures ? (eye ? 1 : 0) : 0]);
        if (!camera)
            return;
        const float v = m_ViewportScale;
        // Each eye gets its half of a double-wide texture, shrunk by the viewport scale: for eye 1
        // at 0.8 the rectangle is x 0.5, width 0.4, height 0.8. fullWidth skips the halving.
        if (entry && entry->layout == kVRStereoDoubleWide && !fullWidth)
            camera->SetNormalizedViewportRect(Rectf(float(eye) * 0.5f, 0, 0.5f * v, v));
        else
            camera->SetNormalizedViewportRect(Rectf(0, 0, v, v));
    }
    void EndEye(Camera* camera, int eye) override
    {
        (void)camera;
        if (!IsActive())
            return;
        // -1 means no eye is being drawn, and DrawOcclusionMesh does nothing until the next
        // BeginEye.
        m_CurrentEye = -1;
        if (GfxDevice* d = GetUncheckedGfxDevice())
            d->SetStereoEyeIndex(0);
        SendRender(kVRRenderEyeFinished, uint32_t(eye));
    }
    void EndStereoCamera(Camera* camera) override
    {
        if (!IsActive())
            return;
        const EyeTextureEntry* entry = CurrentEntry();
        if (camera && camera->GetStereoMirrorMode() && entry && entry->textures[0] && entry->textures[1])
        {
            // In this mode the right eye is a copy of the left. Calling EndEye by hand gives the
            // plug-in the finished event for eye 1 after its texture has been filled.
            Graphics::Blit(entry->textures[0], entry->textures[1]);
            EndEye(camera, 1);
        }
        if (m_MirrorEnabled && m_State.mirrorMode != 0)
        {
            const float* r = m_State.mirrorViewport;
            // A viewport the plug-in has not marked valid is ignored in favour of the whole image.
            MirrorToScreen(m_State.mirrorMode, m_State.mirrorViewportValid ? Rectf(r[0], r[1], r[2], r[3]) : Rectf(0, 0, 1, 1));
        }
    }
    // The eye's mask: transparent black at the near depth over what the lenses hide, drawn with
    // the clear shader's colour-depth-stencil pass so nothing of the view lands there. While both
    // eyes are drawn in one pass, each eye's mask goes into its part of the shared target.
    void DrawOcclusionMesh() override
    {
        if (!IsActive() || m_CurrentEye < 0)
            return;
        // The plug-in is told even when it offers no mesh, so this call must stay ahead of the
        // return below.
        if (m_State.occlusionBegin)
            m_State.occlusionBegin(m_CurrentEye);
        GfxDevice* device = GetUncheckedGfxDevice();
        if (!m_State.occlusionMesh || !device)
            return;
        if (!device->IsSinglePassStereo())
        {
            DrawOcclusionMeshOfEye(*device, m_CurrentEye);
            return;
        }
        // With single-pass stereo left on, a draw would go to both eyes. It is switched off so
        // each mask can be drawn into one eye's part, and the mode and the viewport are put back
        // after the loop.
        device->SetStereoMode(kStereoModeOff);
        const RectInt viewport = device->GetViewport();
        const float width = float(device->GetCurrentTargetWidth()), height = float(device->GetCurrentTargetHeight());
        for (int eye = 0; eye < 2; ++eye)
        {
            Rectf part;
            if (GetSinglePassEyeViewport(eye, part))
            {
                // Both edges are rounded and the width is their difference, so the halves meet
                // without a gap or an overlap. A target 1025 wide gives eye 0 the columns 0 to 512
                // and eye 1 starts at 513 with width 512.
                const int x0 = int(std::lround(part.x * width)), y0 = int(std::lround(part.y * height));
                device->SetViewport(RectInt{x0, y0, int(std::lround((part.x + part.width) * width)) - x0, int(std::lround((part.y + part.height) * height)) - y0});
            }
            DrawOcclusionMeshOfEye(*device, eye);
        }
        device->SetViewport(viewport);
        device->SetStereoMode(kStereoModeSinglePass);
    }
    void DrawOcclusionMeshOfEye(GfxDevice& device, int eye)
    {
        const float* positions = nullptr;
        const uint16_t* indices = nullptr;
        int count = 0;
        // A refusal or a mesh of fewer than three indices means this eye has nothing to hide.
        if (!m_State.occlusionMesh(eye, &positions, &indices, &count) || !positions || !indices || count < 3)
            return;
        Material* mask = OcclusionMaterial();
        if (!mask)
            return;
        // Puts the device's matrices back when the function ends, so the camera's own drawing is
        // not affected by the full-screen ones loaded next.
        GfxMatricesScope saved(device);
        LoadFullScreenOrthoMatrix(false, device, -1.0f, 100.0f);
        device.SetWorldMatrix(Matrix4x4f::identity);
        const ChannelAssignments* channels = mask->SetPass(7, *GetGlobalPassContext());
        device.ImmediateBegin(kPrimitiveTriangles, channels);
        // Drops indices that do not complete a triangle: 8 indices draw 6. A position is two
        // floats, hence the factor 2 in the lookup.
        for (int i = 0; i < count - count % 3; ++i)
        {
            const float* p = positions + size_t(indices[i]) * 2;
            device.ImmediateColor(0, 0, 0, 0);
            device.ImmediateVertex(p[0], p[1], 1.0f);
        }
        device.ImmediateEnd();
    }
    Material* OcclusionMaterial()
    {
        // Looks the material up by ID each time, so one that was destroyed in between is made
        // again instead of being used through a stale pointer.
        if (Material* m = m_OcclusionMaterial ? dynamic_cast<Material*>(FindObjectByInstanceID(m_OcclusionMaterial)) : nullptr)
            return m;
        Shader* shader = Shader::FindBuiltinShader("Internal-Clear.shader");
        if (!shader)
            return nullptr;
        Material* m = Material::CreateMaterial(shader, 61);
        // The mask is drawn with pass 7, so the shader must have at least 8 passes. A material
        // with fewer is destroyed at once and its ID is not stored.
        if (m->GetPassCount() <= 7)
        {
            DestroyObject(m);
            return nullptr;
        }
        m_OcclusionMaterial = m->GetInstanceID();
        return m;
    }
    // Without tracked nodes: the camera's view with its x translation moved by half the
    // separation, to the left for eye 0 (the other way when the device flips it).
    Matrix4x4f GetEyeViewMatrix(const Camera& camera, int eye) const override
    {
        if (m_Nodes)
            return m_Nodes->NodeViewMatrix(eye ? kVRRightEyeNode : kVRLeftEyeNode, CameraTransform(camera));
        Matrix4x4f view = camera.GetWorldToCameraMatrix();
        float offset = float(2 * eye - 1) * 0.5f * camera.GetStereoSeparation();
        if (m_State.flipEyeOffset)
            offset = -offset;
        view.m_Data[12] += offset;
        return view;
    }
    Matrix4x4f GetEyeProjectionMatrix(const Camera& camera, int eye) const override
    {
        Matrix4x4f projection;
        // The plug-in may decline by returning false. The camera's field of view, aspect and
        // planes then give the same symmetric projection for either eye.
        if (m_State.eyeProjection && m_State.eyeProjection(eye, projection.m_Data, camera.GetNear(), camera.GetFar()))
            return projection;
        projection.SetPerspective(camera.GetFov(), camera.GetAspect(), camera.GetNear(), camera.GetFar());
        return projection;
    }
    // One view both eyes see from: pulled back along z until its frustum holds both eyes'.
    void GetCullingParameters(const Camera& camera, Matrix4x4f& view, Matrix4x4f& projection, float& separation) const override
    {
        if (m_Nodes)
        {
            view = m_Nodes->NodeViewMatrix(kVRCenterEyeNode, CameraTransform(camera));
            separation = m_Nodes->EyeSeparation();
        }
        else
        {
            view = camera.GetWorldToCameraMatrix();
            separation = camera.GetStereoSeparation();
        }
        // The distance to step back so that a frustum with the camera's angle covers both eyes.
        // The long factor turns half the field of view into radians: at 90 degrees and a
        // separation of 0.064, the tangent is 1 and the step is 0.032.
        const float o = (separation * 0.5f) / std::tan(camera.GetFov() * 0.5f / 360.0f * 2.0f * 3.14159265f);
        view.m_Data[14] -= o;
        // Index 2 asks the plug-in for one projection covering both eyes, whereas 0 and 1 name a
        // single eye.
        if (m_State.eyeProjection && m_State.eyeProjection(2, projection.m_Data, camera.GetNear(), camera.GetFar()))
            return;
        // Both planes move out by the same step the view was pulled back, so they stay where they
        // were in the scene.
        projection.SetPerspective(camera.GetFov(), camera.GetAspect(), camera.GetNear() + o, camera.GetFar() + o);
    }
    bool GetSinglePassEyeViewport(int eye, Rectf& viewport) const override
    {
        // Only the double-wide layout splits its target by viewport. For the others the result is
        // false and viewport is left as it was.
        if (m_Requested != kVRStereoDoubleWide)
            return false;
        viewport = Rectf(float(eye) * 0.5f, 0, 0.5f, 1);
        return true;
    }
    bool HasEyeSeparation() const override { return IsActive() && m_State.hasEyeSeparation; }
    float GetEyeSeparation() const override { return m_Nodes ? m_Nodes->EyeSeparation() : 0.064f; }
    const VRNodeTracker* GetNodeTracker() const { return m_Nodes.get(); }
    int CreateEyeTextureSurface(void* nativeHandle, const GfxRenderSurface* surface, int colorFormat, bool* engineCreates, int value) override
    {
        // Called by the back end for surfaces in general, so anything that does not belong to a
        // set in the ring gets 0. The engine's own intermediate textures are not searched and are
        // therefore not offered to the plug-in.
        if (!surface || surface->textureID == 0)
            return 0;
        int eye = -1, set = 0;
        uint32_t layout = 0;
        {
            // The lock covers only the search. The plug-in is called after it is released, since a
            // callback that led back to these surface functions would otherwise block on a lock
            // its own thread holds.
            std::lock_guard<std::mutex> lock(m_RingLock);
            for (EyeTextureEntry& e : m_Ring)
                for (int i = 0; i < 2 && eye < 0; ++i)
                    if (e.textureIDs[i] == surface->textureID)
                    {
                        // Remembered so that DestroyEyeTextureSurface, which is given nothing but
                        // the surface, can find the eye and the set again.
                        e.surfaces[i] = surface;
                        eye = i;
                        set = e.set;
                        layout = m_Ring.front().layout;
                    }
        }
        if (eye < 0)
            return 0;
        // Tells the back end whether to make the surface itself, which is the case when the device
        // does not bring its own textures.
        if (engineCreates)
            *engineCreates = m_Desc.deviceTextures == 0;
        if (!m_State.createEyeSurface)
            return 0;
        return m_State.createEyeSurface(eye, set, layout, nativeHandle, surface->width, surface->height, colorFormat, (surface->flags & 4) != 0, 0,
                                        value);
    }
    int DestroyEyeTextureSurface(const GfxRenderSurface* surface) override
    {
        if (!surface)
            return 0;
        int eye = -1, set = 0;
        {
            std::lock_guard<std::mutex> lock(m_RingLock);
            for (EyeTextureEntry& e : m_Ring)
                for (int i = 0; i < 2 && eye < 0; ++i)
                    if (e.surfaces[i] == surface)
                    {
                        // Clearing the place makes a second destruction of the same surface find
                        // nothing, so the plug-in hears of it once.
                        e.surfaces[i] = nullptr;
                        eye = i;
                        set = e.set;
                    }
        }
        if (eye >= 0 && m_State.destroyEyeSurface)
            m_State.destroyEyeSurface(eye, set);
        return 0;
    }
    void RestoreCameras()
    {
        if (m_Nodes)
            m_Nodes->RestoreCameras();
    }
    bool ShouldShowSplashScreen() const override
    {
        const PlayerSettings* settings = GetPlayerSettingsIfExists();
        if (!settings)
            return false;
        if (settings->m_ShowOrvanSplashScreen)
            return true;
        // A configured reference is not enough: the object must load and really be a Texture2D,
        // otherwise there would be a splash with nothing to show.
        return !settings->m_VirtualRealitySplashScreen.IsNull() &&
               dynamic_cast<Texture2D*>(FindObjectOrLoad(settings->m_VirtualRealitySplashScreen.GetInstanceID())) != nullptr;
    }
    void CreateSplashScreen() override
    {
        if (!m_Splash)
            m_Splash = std::make_unique<VRSplashScreen>(*this, true, true, Vector3f(0, 0, 0), 4.5, ColorRGBAf(0.3019608f, 0.3019608f, 0.3019608f, 1), 1.0f);
    }
    bool ShowSplashOverlay(int32_t texture, const float* position, const float* scale) override
    {
        return IsActive() && m_State.showSplashOverlay && m_State.showSplashOverlay(texture, position, scale);
    }
    bool HideSplashOverlay() override { return IsActive() && m_State.hideSplashOverlay && m_State.hideSplashOverlay(); }
    VRSplashScreen* GetSplash() const { return m_Splash.get(); }
    // Once a frame: the splash goes when it reports that it has finished.
    void UpdateSplash()
    {
        if (m_Splash && !m_Splash->Update())
            m_Splash.reset();
    }
    std::string GetDeviceName() const override { return DefinitionName(*m_Definition); }
    std::string GetDeviceModel() const override { return std::string(m_State.modelName, strnlen(m_State.modelName, sizeof(m_State.modelName))); }

    // Render scale: clamped when the textures are made; a scale whose textures would
    // not fit is refused and the current one kept.
    void SetRenderScale(float scale)
    {
        if (std::fabs(scale - m_RenderScale) <= 0.000001f)
            return;
        // The memory check needs existing textures to judge by. Before there are any, the value is
        // stored unchecked and CreateEyeTextures clamps it and tests the size.
        if (!m_Ring.empty())
        {
            int w = 0, h = 0, sw = 0, sh = 0;
            ScreenSize(sw, sh);
            EffectiveEyeSize(m_Desc, sw, sh, w, h);
            if (EyeTextureMemory(int(float(w) * scale), int(float(h) * scale), m_Samples) <= 0)
            {
                WarningString(FormatEyeScaleWarning(scale).c_str());
                return;
            }
        }
        m_RenderScale = scale;
        if (IsActive())
        {
            uint32_t bits = 0;
            // Event data is an unsigned integer, so the float travels as its raw bits: 1.0 arrives
            // as 0x3F800000 and must be copied back, not converted.
            std::memcpy(&bits, &scale, 4);
            SendMain(kVRMainRenderScale, bits);
            m_EyeTexturesStale = true;
        }
    }
    void SetViewportScale(float scale)
    {
        // Unlike the render scale this does not replace the textures; the cameras draw into a
        // smaller part of them. It is therefore limited to 0 to 1.
        scale = std::clamp(scale, 0.0f, 1.0f);
        if (std::fabs(scale - m_ViewportScale) <= 0.000001f)
            return;
        m_ViewportScale = scale;
        if (IsActive() && m_State.viewportScaleChanged)
            m_State.viewportScaleChanged(scale);
    }

private:
    static void SetCameraRendering(bool enabled)
    {
        if (CameraManager* cameras = GetCameraManagerPtr())
            cameras->SetRenderingEnabled(enabled);
    }
    static const Transform* CameraTransform(const Camera& camera)
    {
        return camera.GetGameObjectPtr() ? camera.GetGameObjectPtr()->GetTransform() : nullptr;
    }
    void UpdateNodesAndCameras()
    {
        if (!m_Nodes)
            return;
        m_Nodes->UpdateNodes();
        if (CameraManager* cameras = GetCameraManagerPtr())
            m_Nodes->UpdateCameras(cameras->GetAllCameras());
    }
    const EyeTextureEntry* CurrentEntry() const
    {
        // BeforeRender makes the choice for the frame. Until it has run, the intermediate textures
        // or the ring's first set stand in, and null means there are no eye textures at all.
        if (m_CurrentEntry)
            return m_CurrentEntry;
        if (m_ViaIntermediate)
            return &m_Intermediate;
        return m_Ring.empty() ? nullptr : &m_Ring.front();
    }
    // The eyes rendered into the engine's own textures reach the device's: copied when both
    // lay the eyes out alike, else drawn across (halves of a double-wide texture, or into one).
    void CopyIntoDeviceTextures()
    {
        EyeTextureEntry* device = m_DeviceEntry ? m_DeviceEntry : (m_Ring.empty() ? nullptr : &m_Ring.front());
        // Nothing to do when the cameras already drew into the device's textures, or when either
        // side has no textures.
        if (!m_ViaIntermediate || !device || device->layout == 0 || m_Intermediate.layout == 0 || !m_Intermediate.textures[0] || !device->textures[0])
            return;
        const bool fromWide = m_Intermediate.layout == kVRStereoDoubleWide, toWide = device->layout == kVRStereoDoubleWide;
        Material* blit = Graphics::GetBlitCopyMaterial();
        if (fromWide == toWide)
        {
            // A double-wide pair needs one copy for both eyes. Otherwise there are two, where an
            // array is addressed as texture 0 with the eye as its element, and separate textures
            // by the eye with element 0.
            for (int eye = 0; eye < (fromWide ? 1 : 2); ++eye)
            {
                RenderTexture* src = m_Intermediate.layout == kVRStereoTwoTextures ? m_Intermediate.textures[eye] : m_Intermediate.textures[0];
                RenderTexture* dst = device->layout == kVRStereoTwoTextures ? device->textures[eye] : device->textures[0];
                const int srcElement = m_Intermediate.layout == kVRStereoTextureArray ? eye : 0;
                const int dstElement = device->layout == kVRStereoTextureArray ? eye : 0;
                if (src && dst)
                    CopyTexture(src, srcElement, 0, 0, 0, src->GetWidth(), src->GetHeight(), dst, dstElement, 0, 0, 0);
            }
            return;
        }
        // Only the drawing paths need the blit material, so its absence does not stop the plain
        // copies above.
        if (!blit)
            return;
        const float v = m_ViewportScale;
        if (fromWide)
        {
            for (int eye = 0; eye < 2; ++eye)
                if (device->textures[eye])
                    Graphics::BlitMaterial(m_Intermediate.textures[0], device->textures[eye], *blit, -1, true, -1, Vector2f(0.5f, 1),
                                           Vector2f(float(eye) * 0.5f * v, 0));
            return;
        }
        // Both eyes side by side into the double-wide texture, with sRGB writing off.
        RenderTexture* target = device->textures[0];
        GfxDevice& gfx = GetGfxDevice();
        RenderTexture::SetActive(target);
        gfx.SetSRGBWrite(false);
        const int w = target->GetWidth(), h = target->GetHeight();
        for (int eye = 0; eye < 2; ++eye)
        {
            RenderTexture* src = m_Intermediate.layout == kVRStereoTwoTextures ? m_Intermediate.textures[eye] : m_Intermediate.textures[0];
            // For a target 2048 wide, eye 0 is drawn at x 0 and eye 1 at x 1024, each 1024 wide.
            gfx.SetViewport(RectInt{eye * w / 2, 0, w / 2, h});
            Graphics::BlitMaterial(src, nullptr, *blit, -1, false);
        }
        gfx.SetViewport(RectInt{0, 0, w, h});
        // sRGB writing goes back to what the project's colour space calls for, so later drawing is
        // not left with it switched off.
        gfx.SetSRGBWrite(m_Linear);
        RenderTexture::SetActive(nullptr);
    }
    // The eyes onto the back buffer: both side by side (mode 3), or one eye's part of the
    // rectangle, kept at the eye's aspect inside the screen's.
    void MirrorToScreen(uint32_t mode, const Rectf& rect)
    {
        const EyeTextureEntry* entry = CurrentEntry();
        Material* blit = Graphics::GetBlitCopyMaterial();
        if (!entry || !blit || !entry->textures[0])
            return;
        GfxDevice& device = GetGfxDevice();
        const float v = m_ViewportScale;
        int sw = 0, sh = 0;
        ScreenSize(sw, sh);
        const bool doubleWide = entry->layout == kVRStereoDoubleWide;
        if (mode == 3)
        {
            // A double-wide texture already holds the eyes side by side, so a single draw fills
            // the screen.
            if (doubleWide || !entry->textures[1])
            {
                Graphics::BlitMaterial(entry->textures[0], nullptr, *blit, -1, true);
                return;
            }
            RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
            for (int eye = 0; eye < 2; ++eye)
            {
                device.SetViewport(RectInt{eye * sw / 2, 0, sw / 2, sh});
                Graphics::BlitMaterial(entry->textures[eye], nullptr, *blit, -1, false);
            }
            device.SetViewport(RectInt{0, 0, sw, sh});
            return;
        }
        const RenderTexture* first = entry->textures[0];
        const float screenAspect = sh > 0 ? float(sw) / float(sh) : 1.0f;
        const float eyeWidth = doubleWide ? float(first->GetWidth()) * 0.5f : float(first->GetWidth());
        const float eyeAspect = first->GetHeight() > 0 ? eyeWidth / float(first->GetHeight()) : 1.0f;
        // How much wider the screen is than the eye. For a 1920 by 1080 screen and a square eye
        // texture it is 1.78, so the full rectangle keeps a height of 1 / 1.78 = 0.5625, centred
        // by an offset of 0.21875: the middle band fills the screen without being stretched.
        const float r = screenAspect / eyeAspect;
        // The rectangle counts y from the top and the texture from the bottom, hence the flipped
        // offset: y 0 with height 0.25 starts at 0.75.
        Vector2f scale(rect.width, rect.height), offset(rect.x, 1.0f - (rect.y + rect.height));
        if (r >= 1.0f)
            scale.y = rect.height / r;
        else
            scale.x = rect.width * r;
        offset.x += (rect.width - scale.x) * 0.5f;
        offset.y += (rect.height - scale.y) * 0.5f;
        // The eyes filled only this share of the texture, so the part that is read shrinks with
        // it.
        scale = scale * v;
        offset = offset * v;
        Texture* source = entry->textures[0];
        if (doubleWide)
        {
            scale.x *= 0.5f;
            offset.x *= 0.5f;
            if (mode == 2)
                offset.x += 0.5f * v;
        }
        else if (mode == 2 && entry->textures[1])
            source = entry->textures[1];
        Graphics::BlitMaterial(source, nullptr, *blit, -1, true, -1, scale, offset);
    }
    std::string FormatEyeScaleWarning(float requested) const
    {
        char text[256];
        std::snprintf(text, sizeof(text),
                      "The Requested Render Scale: %f, is too large. Not enough memory to allocate Eye Textures. VRSettings.renderScale reverted to %f.",
                      requested, m_RenderScale);
        return text;
    }
    int EyeTextureSize(bool width) const
    {
        int sw = 0, sh = 0;
        ScreenSize(sw, sh);
        // Without eye textures the screen's size is reported. Otherwise it is the size of one eye
        // after the render scale, rounded to the nearest pixel; for a double-wide texture this is
        // not the texture's own width.
        if (m_Ring.empty())
            return width ? sw : sh;
        int w = 0, h = 0;
        EffectiveEyeSize(m_Desc, sw, sh, w, h);
        return int(std::floor(float(width ? w : h) * m_RenderScale + 0.5f));
    }
    void SendMain(int event, uint32_t data)
    {
        if (m_State.mainEvent)
            m_State.mainEvent(event, data);
    }
    void SendRender(int event, uint32_t data) { OnRenderThreadEvent(event, data); }

    // Returns true when the device wants no textures, so that case counts as success. On false
    // some textures may already exist; Start, Update and QuitAndFocus answer it with
    // StopRendering, which destroys them.
    bool CreateEyeTextures()
    {
        m_Desc = m_State.eyeTextures;
        if (m_Desc.setCount <= 0)
            return true;
        const QualitySettings* quality = GetQualitySettingsIfExists();
        m_Samples = std::max(1, quality ? quality->GetAntiAliasing() : 1);
        const PlayerSettings* settings = GetPlayerSettingsIfExists();
        // These two rendering paths do without multisampled eye textures, whatever the quality
        // settings say.
        if (settings && (settings->GetMobileRenderingPath() == 2 || settings->GetMobileRenderingPath() == 3))
            m_Samples = 1;
        m_Linear = settings && settings->m_ActiveColorSpace == 1;
        m_RenderScale = ClampRenderScale(m_RenderScale);
        // Empty slots make the first set create its own surfaces, which the later sets then share.
        // Leftovers from an earlier ring would point at destroyed textures.
        ClearEyeSurfaceSlots();
        // Single-pass stereo, when the player asks for it and the device can, renders both eyes
        // into one target; otherwise each eye has its own.
        uint32_t requested = kVRStereoTwoTextures;
        if (settings && settings->singlePassStereoRendering)
        {
            const int32_t singlePass = GetGfxDeviceCaps().singlePassStereo;
            requested = singlePass == 1 ? kVRStereoDoubleWide : singlePass == 2 ? kVRStereoTextureArray : kVRStereoTwoTextures;
        }
        m_Requested = requested;
        // The detour is taken when the device cannot use the requested layout or supplies its own
        // textures. If the player asks for double-wide and the device takes only separate
        // textures, cameras draw double-wide and AfterRender splits the image into the two
        // textures.
        const bool viaIntermediate = (requested & m_Desc.supportedModes) ? m_Desc.deviceTextures != 0 : true;
        m_ViaIntermediate = viaIntermediate;
        int sw = 0, sh = 0, w = 0, h = 0;
        ScreenSize(sw, sh);
        EffectiveEyeSize(m_Desc, sw, sh, w, h);
        // With the detour the ring follows whatever the device supports; without it only the
        // requested layout is left.
        const uint32_t ringModes = viaIntermediate ? m_Desc.supportedModes : (requested & m_Desc.supportedModes);
        // Each entry is in the ring while its textures are made: the back end hands their
        // surfaces to the headset from inside the creation. Reserved, so entries stay put.
        {
            std::lock_guard<std::mutex> lock(m_RingLock);
            m_Ring.reserve(size_t(m_Desc.setCount));
        }
        for (int set = 0; set < m_Desc.setCount; ++set)
        {
            {
                std::lock_guard<std::mutex> lock(m_RingLock);
                m_Ring.emplace_back();
                m_Ring.back().set = set;
            }
            // Behind the detour the ring is only a copy target, so it needs one sample; the
            // intermediate textures carry the multisampling.
            if (!CreateEntry(PlanEyeTextures(ringModes, w, h, m_RenderScale, set), viaIntermediate ? 1 : m_Samples, true, m_Ring.back()))
                return false;
        }
        if (viaIntermediate && !CreateEntry(PlanEyeTextures(requested, w, h, m_RenderScale, 0), m_Samples, false, m_Intermediate))
            return false;
        // New textures have no defined content, so they are cleared, and the fence makes sure this
        // is done before the headset can show them.
        ClearEyeTextures();
        FenceAndWait();
        return true;
    }
    void ClearEyeTextures()
    {
        auto clear = [](EyeTextureEntry& e) {
            for (RenderTexture* t : e.textures)
                if (t && RenderTexture::SetActive(t))
                    GraphicsHelper::Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0, nullptr);
        };
        for (EyeTextureEntry& e : m_Ring)
            clear(e);
        clear(m_Intermediate);
        RenderTexture::SetActive(nullptr);
    }
    // With the device's surfaces, every set's texture of an eye is made around that eye's slots:
    // the first set fills them (its depth, and its multisampled colour where the back end does not
    // resolve on its own), the later sets share those surfaces.
    bool CreateEntry(const VREyeTexturePlan& plan, int samples, bool deviceSurfaces, EyeTextureEntry& entry)
    {
        entry.layout = plan.layout;
        // No layout in common counts as success with an empty entry; users of the entry test its
        // layout or its textures.
        if (plan.layout == 0)
            return true;
        if (EyeTextureMemory(plan.width, plan.height, samples) <= 0)
            return false;
        // The device names the colour format; one this build does not know makes no texture.
        if (m_Desc.value >= uint32_t(kRenderTextureFormatCount))
            return false;
        for (int i = 0; i < plan.textureCount; ++i)
        {
            RenderTexture* t = CreateObjectFromCode<RenderTexture>();
            {
                // The ID must be stored before Create runs: during creation the back end asks
                // CreateEyeTextureSurface for the surface, and that finds the eye by this ID.
                std::lock_guard<std::mutex> lock(m_RingLock);
                entry.textures[i] = t;
                entry.textureIDs[i] = t->GetTextureID();
            }
            t->SetHideFlags(61);
            t->SetName(plan.names[i].c_str());
            t->SetWidth(plan.width);
            t->SetHeight(plan.height);
            t->SetColorFormat(int(m_Desc.value));
            t->SetDepthFormat(kDepthFormatStencil);
            t->SetAntiAliasing(samples);
            t->SetSRGBReadWrite(m_Linear);
            t->SetVRUsage(plan.layout == kVRStereoTwoTextures ? 1 : 2);
            if (plan.layout == kVRStereoTextureArray)
            {
                // One texture with two slices, one for each eye.
                t->SetDimension(kTexDim2DArray);
                t->SetVolumeDepth(2);
            }
            // References into the device's slots, so what the first set stores below is what the
            // next sets are given.
            GfxRenderSurface*& color = m_EyeColorSurfaces[i];
            GfxRenderSurface*& depth = m_EyeDepthSurfaces[i];
            if (!(deviceSurfaces ? t->Create(color, depth) : t->Create()))
                return false;
            if (!deviceSurfaces)
                continue;
            // The colour surface is shared only when it is a separate multisampled one. With a
            // single sample, or where the hardware resolves by itself, each set keeps its own
            // colour, since that is the image the headset shows.
            if (!color && samples > 1 && !GetGfxDeviceCaps().hasMultisampledRenderToTexture)
                color = t->GetColorSurfaceHandle();
            if (!depth)
                depth = t->GetDepthSurfaceHandle();
        }
        return true;
    }
    void ClearEyeSurfaceSlots()
    {
        for (int eye = 0; eye < 2; ++eye)
            m_EyeColorSurfaces[eye] = m_EyeDepthSurfaces[eye] = nullptr;
    }
    void DestroyEyeTextures()
    {
        // Lets repeated calls, such as StopRendering followed by the destructor, skip the fence
        // when there was nothing to destroy.
        bool any = false;
        auto destroy = [&any](EyeTextureEntry& e) {
            for (RenderTexture*& t : e.textures)
                if (t)
                {
                    DestroyObject(t);
                    t = nullptr;
                    any = true;
                }
            e.layout = 0;
        };
        for (EyeTextureEntry& e : m_Ring)
            destroy(e);
        destroy(m_Intermediate);
        // A threaded back end hands the surfaces back once it gets to them: the ring must still know them.
        if (any)
            FenceAndWait();
        {
            std::lock_guard<std::mutex> lock(m_RingLock);
            m_Ring.clear();
        }
        // Both pointers may lead into the ring that was just emptied, so they must not outlive it.
        m_CurrentEntry = m_DeviceEntry = nullptr;
        m_ViaIntermediate = false;
        ClearEyeSurfaceSlots();
    }

    const VRDeviceDefinition* m_Definition;
    VRDeviceState m_State;
    VREyeTextureDesc m_Desc = {};
    std::vector<EyeTextureEntry> m_Ring;
    // Guards the ring's growth and clearing and the IDs and surfaces in its entries, which the
    // back end may look up from another thread.
    std::mutex m_RingLock;
    EyeTextureEntry m_Intermediate;
    // Points at the intermediate textures or at a set in the ring; m_DeviceEntry points at the set
    // to copy to, and is null when there is no detour. Neither owns anything.
    EyeTextureEntry* m_CurrentEntry = nullptr;
    EyeTextureEntry* m_DeviceEntry = nullptr;
    bool m_ViaIntermediate = false, m_Linear = false;
    bool m_Running = false, m_Present = false, m_RestartPending = false, m_MirrorEnabled = true, m_EyeTexturesStale = false;
    bool m_UnfocusedPaused = false, m_RenderingDisabledForFocus = false, m_BackBufferClearPending = false;
    // The layout the cameras draw in, which can differ from the ring's when the detour is used.
    uint32_t m_Requested = kVRStereoTwoTextures;
    uint8_t m_AudioOutput[16] = {}, m_AudioInput[16] = {};
    int m_SavedOrientation = 0;
    InstanceID m_OcclusionMaterial = 0;
    bool m_OrientationRequested = false;
    float m_RenderScale = 1.0f, m_ViewportScale = 1.0f;
    int m_Samples = 1;
    // Per eye, the surfaces the sets' textures are made around (owned by the first set's texture).
    GfxRenderSurface* m_EyeColorSurfaces[2] = {};
    GfxRenderSurface* m_EyeDepthSurfaces[2] = {};
    int m_CurrentEye = -1;
    uint32_t m_FrameCounter = 0;
    uint32_t m_PendingFence = 0;
    std::unique_ptr<VRSplashScreen> m_Splash;
    std::unique_ptr<VRNodeTracker> m_Nodes;
};

VRDevice* s_Device = nullptr;

void PublishDevice(VRDevice* device)
{
    s_Device = device;
    SetIVRDevice(device);
}

// The plugin interface's two entries.
void PluginRegisterDefinition(const VRDeviceDefinition* definition) { RegisterVRDeviceDefinition(definition); }
void PluginRequestEyeTextureRecreation()
{
    if (s_Device)
        s_Device->RequestEyeTextureRecreation();
}
VRPluginInterface s_PluginInterface = {&PluginRegisterDefinition, &PluginRequestEyeTextureRecreation};

std::vector<std::string> EnabledDevices()
{
    std::vector<std::string> names;
    if (const BuildSettings* build = GetBuildSettingsIfExists())
        for (const core::string& n : build->enabledVRDevices)
            names.emplace_back(n.c_str());
    return names;
}

std::vector<std::string> VRModeNames()
{
    std::vector<std::string> names;
    for (const core::string& v : GetCommandLineValues("vrmode"))
    {
        const std::string value(v.c_str());
        size_t start = 0;
        // Splits at commas and drops empty parts, so "a,,b" gives a and b. Equality is allowed
        // because a value ending in a comma leaves start at its size, where taking an empty rest
        // is still valid.
        while (start <= value.size())
        {
            const size_t comma = value.find(',', start);
            const std::string part = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            if (!part.empty())
                names.push_back(part);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    return names;
}

void StartCurrentDevice()
{
    if (s_Device)
        s_Device->Start();
}
} // namespace

float ClampRenderScale(float scale) { return std::clamp(scale, 0.01f, 10.0f); }

void EffectiveEyeSize(const VREyeTextureDesc& desc, int screenWidth, int screenHeight, int& width, int& height)
{
    // A size with either side 0 is ignored as a whole. A 2048 by 1536 screen then gives each eye
    // 1024 by 1536.
    if (desc.eyeWidth == 0 || desc.eyeHeight == 0)
    {
        width = screenWidth / 2;
        height = screenHeight;
        return;
    }
    width = int(desc.eyeWidth);
    height = int(desc.eyeHeight);
}

// When several layouts are possible the order of the tests decides: separate textures, then
// double-wide, then the array. Sizes are rounded to the nearest pixel.
VREyeTexturePlan PlanEyeTextures(uint32_t modes, int eyeWidth, int eyeHeight, float renderScale, int setIndex)
{
    VREyeTexturePlan plan;
    const int w = int(std::floor(float(eyeWidth) * renderScale + 0.5f)), h = int(std::floor(float(eyeHeight) * renderScale + 0.5f));
    char name[64];
    if (modes & kVRStereoTwoTextures)
    {
        plan.layout = kVRStereoTwoTextures;
        plan.width = w;
        plan.height = h;
        plan.textureCount = 2;
        const char* const eyes[2] = {"Left", "Right"};
        for (int i = 0; i < 2; ++i)
        {
            std::snprintf(name, sizeof(name), "RTEyeTexture%s%d", eyes[i], setIndex);
            plan.names[i] = name;
        }
    }
    else if (modes & kVRStereoDoubleWide)
    {
        plan.layout = kVRStereoDoubleWide;
        // Rounds the doubled width up to a multiple of 256. It is always even, so adding 254 is
        // enough: 2048 stays 2048, and 2050 becomes 2304.
        plan.width = (2 * w + 254) / 256 * 256;
        plan.height = h;
        plan.textureCount = 1;
        std::snprintf(name, sizeof(name), "RTEyeTextureDoubleWide%d", setIndex);
        plan.names[0] = name;
    }
    else if (modes & kVRStereoTextureArray)
    {
        plan.layout = kVRStereoTextureArray;
        plan.width = w;
        plan.height = h;
        plan.textureCount = 1;
        std::snprintf(name, sizeof(name), "RTEyeTextureArray%d", setIndex);
        plan.names[0] = name;
    }
    return plan;
}

void RegisterVRDeviceDefinition(const VRDeviceDefinition* definition)
{
    if (!definition)
        return;
    // Definitions not enabled in the build are ignored without a message, so a plug-in may
    // register whatever it has.
    const std::vector<std::string> enabled = EnabledDevices();
    const bool allowed = std::any_of(enabled.begin(), enabled.end(), [&](const std::string& n) { return SameNameIgnoringCase(n.c_str(), DefinitionName(*definition).c_str()); });
    if (!allowed)
        return;
    auto& defs = Definitions();
    const std::string name = DefinitionName(*definition);
    for (auto it = defs.begin(); it != defs.end();)
    {
        if (!SameNameIgnoringCase(DefinitionName(**it).c_str(), name.c_str()))
        {
            ++it;
            continue;
        }
        // The running device points at this copy, so it is moved to the retired list instead of
        // being freed. Registering a name again does not change that device; the new copy is used
        // at the next creation.
        if (s_Device && &s_Device->Definition() == it->get())
            RetiredDefinitions().push_back(std::move(*it));
        it = defs.erase(it);
    }
    defs.push_back(std::make_unique<VRDeviceDefinition>(*definition));
}

size_t GetVRDeviceDefinitionCount() { return Definitions().size(); }

std::vector<std::string> BuildVRDeviceList(const std::vector<std::string>& enabled, const std::vector<std::string>& vrmode)
{
    std::vector<std::string> list = enabled;
    // Command-line names go in front of the enabled ones but cannot turn the feature on by
    // themselves: enabled {A} with vrmode {B} gives {B, A}, while an empty enabled list gives
    // {"None"}.
    if (!list.empty())
        list.insert(list.begin(), vrmode.begin(), vrmode.end());
    if (list.empty())
        list.push_back("None");
    return list;
}

void DestroyCurrentVRDevice()
{
    VRDevice* device = s_Device;
    PublishDevice(nullptr);
    Module().currentName = "None";
    Module().currentInitialised = false;
    delete device;
    // Only after the device is deleted may the retired definitions go, because it points at one of
    // them if its name was registered again.
    RetiredDefinitions().clear();
}

const std::string& GetCurrentVRDeviceName() { return Module().currentName; }

// Any current device is destroyed before the search, so ending without a match leaves no device.
// With initialise false the first registered name is taken untested; with true the first one whose
// plug-in accepts wins. list may be the module record's own reloadList, so nothing on the way may
// change that.
void CreateVRDeviceFromList(const std::vector<std::string>& list, bool initialise)
{
    DestroyCurrentVRDevice();
    for (const std::string& name : list)
    {
        const VRDeviceDefinition* def = nullptr;
        for (const auto& d : Definitions())
            if (SameNameIgnoringCase(DefinitionName(*d).c_str(), name.c_str()))
                def = d.get();
        if (!def)
            continue;
        // A registered "None" ends the search on purpose, so names after it are not tried.
        if (SameNameIgnoringCase(DefinitionName(*def).c_str(), "None"))
            return;
        VRDevice* device = new VRDevice(*def);
        // Published before Initialise, so calls that come back through the engine's device pointer
        // or the plug-in interface during it already find this device.
        PublishDevice(device);
        if (initialise && !device->Initialise())
        {
            PublishDevice(nullptr);
            delete device;
            continue;
        }
        VRModuleRecord& m = Module();
        m.currentName = DefinitionName(*def);
        m.currentInitialised = initialise;
        // Cleared only when a device was created. A reload that produced none stays requested, and
        // VRModuleFrameStart tries it again in the next frame.
        m.reloadRequested = false;
        if (initialise)
            PrintConsole("[VRDevice] Successfully created device %s.\n", m.currentName.c_str());
        return;
    }
}

void VRModuleGraphicsInitialized()
{
    RegisterPluginInterface(kVRPluginInterfaceGUID, &s_PluginInterface);
    if (!HasCommandLineOption("runNativeTests"))
    {
        // All zero apart from the names, so it has no callbacks. It goes through the same
        // registration as a real plug-in and is likewise dropped unless the build enables "None".
        VRDeviceDefinition none;
        std::memset(&none, 0, sizeof(none));
        std::strcpy(none.name, "None");
        std::strcpy(none.secondName, "None");
        static_cast<VRPluginInterface*>(GetPluginInterface(kVRPluginInterfaceGUID))->RegisterDefinition(&none);
    }
    CreateVRDeviceFromList(BuildVRDeviceList(EnabledDevices(), VRModeNames()), false);
}

void VRModuleReconcile()
{
    const std::vector<std::string> list = BuildVRDeviceList(EnabledDevices(), VRModeNames());
    VRModuleRecord& m = Module();
    // The device is kept only when it is the first choice of the current list and already
    // initialised; otherwise the enabled devices or the command line may call for another one.
    const bool keep = s_Device && !list.empty() && s_Device->GetDeviceName() == list.front() && m.currentInitialised;
    if (!keep)
    {
        // The device picked at graphics start is initialised in place. If it refuses, or the list
        // now begins with another name, the whole list is gone through again with initialisation.
        if (!m.currentInitialised && s_Device && s_Device->Initialise())
        {
            m.currentInitialised = true;
            PrintConsole("[VRDevice] Successfully created device %s.\n", m.currentName.c_str());
        }
        else
            CreateVRDeviceFromList(list, true);
    }
    StartCurrentDevice();
}

void VRModuleFrameStart()
{
    VRModuleRecord& m = Module();
    if (s_Device)
    {
        // Both calls may change what follows: TrackPresence can request a reload, which is then
        // carried out below in the same frame.
        s_Device->QuitAndFocus();
        s_Device->TrackPresence();
    }
    GfxDevice* gfx = GetUncheckedGfxDevice();
    // Waits for a real renderer, since a device initialised against the null one could not make
    // its textures. The reload replaces s_Device or leaves it null, which is why it is tested
    // again afterwards.
    if (m.reloadRequested && gfx && gfx->GetRenderer() != kGfxRendererNull)
        CreateVRDeviceFromList(m.reloadList, true);
    if (m.startAfterReload && s_Device)
    {
        s_Device->Start();
        if (s_Device->IsRunning())
            m.startAfterReload = false;
    }
    if (s_Device)
        s_Device->UpdateSplash();
}

VRSplashScreen* GetVRSplashScreen() { return s_Device ? s_Device->GetSplash() : nullptr; }
const VRNodeTracker* GetVRNodeTracker() { return s_Device ? s_Device->GetNodeTracker() : nullptr; }

void VRModuleShutdown() { DestroyCurrentVRDevice(); }

void VRModuleAudioConfigurationChanged()
{
    if (s_Device)
        s_Device->ApplyAudioOutput();
}

void RequestVRBackBufferClear()
{
    if (s_Device)
        s_Device->RequestBackBufferClear();
}

VREyeSurfaceHooks VRModuleEyeSurfaceHooks()
{
    VREyeSurfaceHooks hooks;
    // The device is looked up at each call instead of being captured, so the hooks stay valid when
    // it is replaced. Without a device both answer 0.
    hooks.create = [](void* nativeHandle, const GfxRenderSurface* surface, int colorFormat, bool* engineCreates, int value) {
        IVRDevice* device = GetIVRDevice();
        return device ? device->CreateEyeTextureSurface(nativeHandle, surface, colorFormat, engineCreates, value) : 0;
    };
    hooks.destroy = [](const GfxRenderSurface* surface) {
        IVRDevice* device = GetIVRDevice();
        return device ? device->DestroyEyeTextureSurface(surface) : 0;
    };
    return hooks;
}

void VRModuleSceneLoaded(int scene, int loadMode)
{
    (void)scene;
    // Only load mode 0 gives the cameras their own poses back; other loads leave them as the
    // headset placed them.
    if (loadMode == 0 && s_Device)
        s_Device->RestoreCameras();
}

void ClearVRModuleForTesting()
{
    // The device goes first, because it points at a definition in one of the lists emptied next.
    DestroyCurrentVRDevice();
    Definitions().clear();
    RetiredDefinitions().clear();
    Module() = VRModuleRecord();
}

// Should be set before a device is initialised: install is called from Initialise, and clear is
// read when the device is destroyed, so a later change affects only the second.
void SetVRLoopHookInstaller(const VRLoopHookInstaller& installer) { s_Hooks = installer; }

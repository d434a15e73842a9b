/*
 * Runs a camera's image filters as a chain in which each filter reads one render texture and
 * writes the next. Prepare takes a pair of temporaries before the camera renders, Run passes the
 * image through the after-opaque or the final list, and the final run gives the pair back. Script
 * behaviours enter the lists through hooks, or through RegisterScriptImageFilters for those
 * already active. The state of the running chain is a file-wide variable that Run saves and
 * restores, so a filter may start another chain. Filters can also change the lists or destroy the
 * camera while they run, and Run allows for both.
 */
#include "Runtime/Camera/ImageFilters.h"

#include <algorithm>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviour.h"

const char* const kImageFiltersUnsupportedMessage = "can't use image filters (npot-RT are not supported or RT are disabled completely)";

namespace
{
void EraseMatching(std::vector<ImageFilter>& list, Object* behaviour, ImageFilterFunction function)
{
    // Behaviour and function together identify a record, so one behaviour can have several filters
    // with different functions.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const ImageFilter& f) { return f.behaviour == behaviour && f.function == function; }),
               list.end());
}

RenderTexture* GetPooledTemporary(bool hdr, bool depth, int antiAliasing)
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const int format = hdr ? device.GetDefaultHDRRenderTextureFormat() : device.GetDefaultRenderTextureFormat();
    RenderTexture* texture = GetTempBufferManager().GetTempBuffer(-1, -1, depth ? 2 : 0, format, 0, 0, GetTempBufferManager().GetDefaultVRUsage(),
                                                                  antiAliasing);
    if (texture)
    {
        texture->SetName("ImageEffects Temp");
        RenderTexture::SetTexelSizeSign(*texture, true);
    }
    return texture;
}

void ReleasePooledTemporary(RenderTexture* texture) { GetTempBufferManager().ReleaseTempBuffer(texture); }

const ImageFilterTemporaries kPooledTemporaries = {&GetPooledTemporary, &ReleasePooledTemporary};
// Take and GiveBack go through this set. Replace it only while no temporaries are out, or a
// texture taken from one set would be released to the other.
ImageFilterTemporaries s_Temporaries = kPooledTemporaries;

// The running chain, saved and restored around each chain so that chains nest.
struct ChainState
{
    bool insideFilter = false;
    RenderTexture* source = nullptr;
    RenderTexture* destination = nullptr;
    // The camera's surfaces standing in for the screen while the current filter runs.
    GfxRenderSurface* screenColor = nullptr;
    GfxRenderSurface* screenDepth = nullptr;
};
ChainState s_Chain;

bool SupportsFilterTargets()
{
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    // Needs render textures as well as some support for sizes that are not powers of two, since
    // the targets follow the screen size.
    return caps.hasRenderToTexture && caps.npotRenderSupport > 0;
}

// The surfaces a filter writes, and whether each is the destination's own.
struct FilterTargetSurfaces
{
    GfxRenderSurface* color = nullptr;
    GfxRenderSurface* depth = nullptr;
    bool ownColor = false;
    bool ownDepth = false;
};

FilterTargetSurfaces GetFilterTargetSurfaces(GfxDevice& device, RenderTexture* destination, RenderTexture* source, bool isChainDestination,
                                             bool nested)
{
    FilterTargetSurfaces t;
    if (!destination)
    {
        // A null destination means the screen. Both own flags stay false, so Run will not discard
        // the back buffer.
        t.color = device.GetBackBufferColorSurface();
        t.depth = device.GetBackBufferDepthSurface();
        return t;
    }
    t.color = destination->GetColorBuffer();
    t.depth = destination->GetDepthBuffer();
    t.ownColor = t.ownDepth = true;
    // A chain run from inside another filter writes its result over the depth the outer chain drew with.
    if (isChainDestination && nested && source && source->GetWidth() == destination->GetWidth() && source->GetHeight() == destination->GetHeight())
        if (GfxRenderSurface* depth = source->GetDepthBuffer())
        {
            // The depth now belongs to the source, so ownDepth is cleared; discarding it would
            // lose what the outer chain drew with.
            t.depth = depth;
            t.ownDepth = false;
        }
    return t;
}

// The chain's screen is the rendering camera's own targets when it has explicit ones.
void SubstituteCameraTargetSurfaces(RenderTexture* destination, FilterTargetSurfaces& t)
{
    CameraManager* manager = GetCameraManagerPtr();
    Camera* camera = manager ? manager->GetCurrentCamera() : nullptr;
    // Applies only when the chain writes to the screen and a camera is in the middle of rendering
    // without a target texture. Colour and depth are then replaced independently, and neither
    // counts as the destination's own.
    if (destination || !camera || !camera->IsCurrentlyRendering() || camera->GetTargetTexture())
        return;
    if (GfxRenderSurface* color = camera->GetTargetColorBuffer(0))
    {
        t.color = color;
        t.ownColor = false;
    }
    if (GfxRenderSurface* depth = camera->GetTargetDepthBuffer())
    {
        t.depth = depth;
        t.ownDepth = false;
    }
}

RenderTexture* Take(bool hdr, bool depth, int antiAliasing) { return s_Temporaries.get ? s_Temporaries.get(hdr, depth, antiAliasing) : nullptr; }
void GiveBack(RenderTexture* texture)
{
    if (texture && s_Temporaries.release)
        s_Temporaries.release(texture);
}
} // namespace

// ---- script components' filters

namespace
{
// The Camera component itself (not a class derived from it) on the game object.
Camera* ExactCameraOf(const GameObject* go)
{
    if (!go)
        return nullptr;
    // Compares the exact class ID and returns the first match, so a game object with several
    // cameras has its script filters on the first one.
    for (int i = 0, n = go->GetComponentCount(); i < n; ++i)
        if (go->GetComponentClassIDAtIndex(i) == ClassID(Camera))
            return static_cast<Camera*>(&go->GetComponentAtIndex(i));
    return nullptr;
}

void AddScriptFilterTo(Camera& camera, MonoBehaviour& behaviour, bool afterOpaque, bool transformsToLDR)
{
    ImageFilter filter;
    filter.behaviour = &behaviour;
    filter.function = &ScriptImageFilter;
    filter.afterOpaque = afterOpaque;
    filter.transformsToLDR = transformsToLDR;
    // The position among the game object's components decides the filter's place in the chain. The
    // behaviour must be on a game object, which the callers ensure by reaching the camera through
    // it.
    filter.componentIndex = behaviour.GetGameObjectPtr()->GetComponentIndex(&behaviour);
    camera.GetImageFilters().Add(filter);
}

void AddScriptFilter(MonoBehaviour& behaviour, bool afterOpaque, bool transformsToLDR)
{
    // Without a camera on the same game object nothing is recorded; RegisterScriptImageFilters can
    // pick the behaviour up once a camera is there.
    if (Camera* camera = ExactCameraOf(behaviour.GetGameObjectPtr()))
        AddScriptFilterTo(*camera, behaviour, afterOpaque, transformsToLDR);
}

void RemoveScriptFilter(MonoBehaviour& behaviour)
{
    if (Camera* camera = ExactCameraOf(behaviour.GetGameObjectPtr()))
        camera->GetImageFilters().Remove(&behaviour, &ScriptImageFilter);
}
} // namespace

void ScriptImageFilter(Object* behaviour, RenderTexture* source, RenderTexture* destination)
{
    // The cast is unchecked, so this function may only be paired with a MonoBehaviour. Its address
    // also serves as the key by which RemoveScriptFilter finds the record.
    CallScriptImageFilter(static_cast<MonoBehaviour&>(*behaviour), source, destination);
}

void InstallScriptImageFilters()
{
    ScriptImageFilterHooks hooks;
    hooks.add = &AddScriptFilter;
    hooks.remove = &RemoveScriptFilter;
    SetScriptImageFilterHooks(hooks);
}

void RegisterScriptImageFilters(Camera& camera)
{
    GameObject* go = camera.GetGameObjectPtr();
    // Only the camera that ExactCameraOf would choose takes the filters, so the add and remove
    // hooks work on the same lists. Calling this again makes no duplicates, because Add first
    // removes an equal record.
    if (!go || ExactCameraOf(go) != &camera)
        return;
    for (int i = 0, n = go->GetComponentCount(); i < n; ++i)
    {
        Orvan::Component& c = go->GetComponentAtIndex(i);
        if (!c.IsDerivedFrom(ClassID(MonoBehaviour)))
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(c);
        bool afterOpaque = false, toLDR = false;
        if (behaviour.IsAddedToManager() && GetScriptImageFilterFlags(behaviour, afterOpaque, toLDR))
            AddScriptFilterTo(camera, behaviour, afterOpaque, toLDR);
    }
}

void SetImageFilterTemporaries(const ImageFilterTemporaries& temporaries) { s_Temporaries = temporaries; }
const ImageFilterTemporaries& GetDefaultImageFilterTemporaries() { return kPooledTemporaries; }
bool IsInsideImageFilter() { return s_Chain.insideFilter; }

bool GetImageFilterScreenSurfaces(GfxRenderSurface*& color, GfxRenderSurface*& depth)
{
    // On false the outputs are left as they were. True means the running filter's null destination
    // stands for camera surfaces rather than the back buffer.
    if (!s_Chain.insideFilter || !s_Chain.screenColor)
        return false;
    color = s_Chain.screenColor;
    depth = s_Chain.screenDepth;
    return true;
}

ImageFilters::~ImageFilters()
{
    // m_RunAlive points to a local of a Run still on the stack; clearing it tells that Run not to
    // touch this object again.
    if (m_RunAlive)
        *m_RunAlive = false;
    ReleaseTemporaries();
}

void ImageFilters::Add(const ImageFilter& filter)
{
    // Removes from both lists, so adding a filter again with another afterOpaque value moves it
    // instead of listing it twice.
    Remove(filter.behaviour, filter.function);
    std::vector<ImageFilter>& list = filter.afterOpaque ? m_AfterOpaque : m_Filters;
    // After the last record whose component comes at or before this one.
    auto at = list.begin();
    // Keeps the list ordered by component index, with equal indices in order of arrival. Adding
    // index 2 to records 1 and 3 puts it between them; an index below the others goes to the
    // front.
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->componentIndex <= filter.componentIndex)
            at = it + 1;
    list.insert(at, filter);
}

void ImageFilters::Remove(Object* behaviour, ImageFilterFunction function)
{
    EraseMatching(m_AfterOpaque, behaviour, function);
    EraseMatching(m_Filters, behaviour, function);
}

void ImageFilters::ReleaseTemporaries()
{
    // The final target must not go on pointing to a texture that is about to return to the pool.
    if (m_FinalTarget == m_SecondTemporary || m_FinalTarget == m_FirstTemporary)
        m_FinalTarget = nullptr;
    GiveBack(m_FirstTemporary);
    GiveBack(m_SecondTemporary);
    m_FirstTemporary = m_SecondTemporary = nullptr;
}

void ImageFilters::Prepare(bool force, bool hdr, int antiAliasing)
{
    // Stored before the early returns, so it is current even when no temporaries are taken.
    m_NeedsIntermediate = force;
    if (Empty() && !force)
        return;
    if (!SupportsFilterTargets())
    {
        LogMessageOnce(kImageFiltersUnsupportedMessage, kLogModeError, 0);
        return;
    }
    // A render that never ran its chain still holds last render's pair.
    ReleaseTemporaries();
    // The after-opaque chain writes its result to the second temporary, so one filter there that
    // converts to LDR is enough to make that texture LDR. Only the first temporary gets a depth
    // buffer.
    bool afterOpaqueToLDR = false;
    for (const ImageFilter& f : m_AfterOpaque)
        afterOpaqueToLDR |= f.transformsToLDR;
    m_FirstTemporary = Take(hdr, true, antiAliasing);
    m_SecondTemporary = Take(hdr && !afterOpaqueToLDR, false, antiAliasing);
}

RenderTexture* ImageFilters::GetChainSource(bool needsIntermediate, bool rendersToBackBuffer) const
{
    // Must mirror the destination Run picks for the after-opaque chain: the second temporary is
    // the source exactly when that chain would have written to it. Otherwise the image is still in
    // the first.
    if (m_AfterOpaque.empty() || (m_Filters.empty() && !needsIntermediate) || (!needsIntermediate && rendersToBackBuffer))
        return m_FirstTemporary;
    return m_SecondTemporary;
}

void ImageFilters::Run(RenderTexture* finalDestination, bool needsIntermediate, bool afterOpaque, bool rendersToBackBuffer, bool hdr)
{
    if (!SupportsFilterTargets())
        return;
    // Stands as the final target if nothing is run or copied; otherwise it is replaced near the
    // end.
    m_FinalTarget = RenderTexture::GetActive();
    RenderTexture* source;
    RenderTexture* chainDestination;
    if (afterOpaque)
    {
        source = m_FirstTemporary;
        chainDestination = needsIntermediate || (!m_Filters.empty() && !rendersToBackBuffer) ? m_SecondTemporary : finalDestination;
    }
    else
    {
        source = GetChainSource(needsIntermediate, rendersToBackBuffer);
        chainDestination = finalDestination;
    }
    // A filter that renders another camera comes back here for the inner chain. The saved copy
    // also tells, through insideFilter, whether this run is nested.
    const ChainState saved = s_Chain;
    s_Chain.source = source;
    s_Chain.destination = chainDestination;
    s_Chain.insideFilter = false;
    s_Chain.screenColor = s_Chain.screenDepth = nullptr;

    // A filter may add or remove filters: the chain runs the records there were.
    const std::vector<ImageFilter> chain = afterOpaque ? m_AfterOpaque : m_Filters;
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    std::vector<RenderTexture*> taken;
    auto isTemporary = [&](RenderTexture* t) { return t && (t == m_FirstTemporary || t == m_SecondTemporary || std::find(taken.begin(), taken.end(), t) != taken.end()); };
    // Clears the slot or list entry before giving the texture back, so the cleanup at the end
    // cannot release it a second time.
    auto release = [&](RenderTexture* t) {
        if (!t)
            return;
        if (t == m_FirstTemporary)
            m_FirstTemporary = nullptr;
        else if (t == m_SecondTemporary)
            m_SecondTemporary = nullptr;
        else
            taken.erase(std::remove(taken.begin(), taken.end(), t), taken.end());
        GiveBack(t);
    };
    // The spare texture that the next filter writes to, unless that filter is the last. It starts
    // empty because the first source is still to be read.
    RenderTexture* inHand = nullptr;
    bool chainHDR = hdr;
    bool ran = false;
    // A filter's script code may disable or destroy the behaviours of later
    // records: only those still listed run, and the last of them writes the
    // chain's destination.
    auto listed = [this, afterOpaque](const ImageFilter& f) {
        const std::vector<ImageFilter>& now = afterOpaque ? m_AfterOpaque : m_Filters;
        return std::any_of(now.begin(), now.end(), [&](const ImageFilter& g) { return g.behaviour == f.behaviour && g.function == f.function; });
    };
    // With filters A, B and C, source S and destination D: A reads S and writes a new temporary T,
    // B reads T and writes S, C reads S and writes D. One extra texture thus serves a chain of any
    // length.
    for (size_t i = 0; i < chain.size(); ++i)
    {
        const ImageFilter& f = chain[i];
        if (!listed(f))
            continue;
        // Worked out anew for each filter, since the one before may have removed those that
        // follow.
        bool last = true;
        for (size_t j = i + 1; j < chain.size() && last; ++j)
            last = !listed(chain[j]);
        RenderTexture* destination = chainDestination;
        if (!last)
        {
            if (f.transformsToLDR && chainHDR)
            {
                // An LDR temporary takes the place of the HDR one in hand.
                RenderTexture* ldr = Take(false, false, 1);
                // The LDR texture inherits the slot of the one it replaces, so it is later
                // released by the same path. With nothing in hand, or a texture this run took, it
                // goes to the taken list.
                if (inHand == m_FirstTemporary && inHand)
                    m_FirstTemporary = ldr;
                else if (inHand == m_SecondTemporary && inHand)
                    m_SecondTemporary = ldr;
                else
                    taken.push_back(ldr);
                if (inHand)
                {
                    if (std::find(taken.begin(), taken.end(), inHand) != taken.end())
                        taken.erase(std::remove(taken.begin(), taken.end(), inHand), taken.end());
                    GiveBack(inHand);
                }
                inHand = ldr;
                // From here on spares are taken as LDR, and a later converting filter needs no
                // further exchange.
                chainHDR = false;
            }
            else if (!inHand)
            {
                inHand = Take(chainHDR, false, 1);
                taken.push_back(inHand);
            }
            destination = inHand;
        }

        s_Chain.insideFilter = true;
        if (device)
        {
            // The outer chain's state decides whether this is a nested run; s_Chain.insideFilter
            // was just set for the current filter and would be true here for any chain.
            FilterTargetSurfaces target = GetFilterTargetSurfaces(*device, destination, source, destination == chainDestination, saved.insideFilter);
            if (destination == chainDestination && needsIntermediate && GetGfxDeviceCaps().cameraTargetsForImageFilters)
                SubstituteCameraTargetSurfaces(destination, target);
            // Recorded only when the null destination does not mean the back buffer, so that
            // GetImageFilterScreenSurfaces can answer while the filter runs.
            if (!destination && target.color != device->GetBackBufferColorSurface())
            {
                s_Chain.screenColor = target.color;
                s_Chain.screenDepth = target.depth;
            }
            // Only what belongs to the destination alone: never the back buffer, nor a
            // depth buffer or camera target that stands in for it.
            if (target.ownColor && target.color)
                device->DiscardContents(target.color);
            if (target.ownDepth && target.depth)
                device->DiscardContents(target.depth);
            if (target.color)
            {
                RenderTexture* textures[1] = {destination};
                RenderTexture::SetActive(1, &target.color, target.depth, textures, 0, -1, 0, 0);
            }
        }
        // The filter may destroy the camera and this object with it. The flag lives on the stack
        // and f in the local copy of the list, so both can still be read after the call, while
        // members may not be until the flag is tested.
        bool alive = true;
        bool* const outerAlive = m_RunAlive;
        m_RunAlive = &alive;
        f.function(f.behaviour, source, destination);
        if (!alive)
        {
            // The chain went with its camera (which gave back its own pair): only
            // the temporaries this run took are still to give back.
            for (RenderTexture* t : taken)
                GiveBack(t);
            // The destructor clears only the innermost flag. An outer Run on the same object has
            // to be told as well, or it would go on using destroyed members.
            if (outerAlive)
                *outerAlive = false;
            s_Chain = saved;
            return;
        }
        m_RunAlive = outerAlive;
        s_Chain.insideFilter = false;
        s_Chain.screenColor = s_Chain.screenDepth = nullptr;
        ran = true;

        // After the change to LDR the source just read is not reused as a spare. With source null,
        // inHand becomes null too, and the next filter that is not last takes a fresh LDR texture.
        if (f.transformsToLDR && hdr && !chainHDR && isTemporary(source) && source != destination)
        {
            release(source);
            source = nullptr;
        }
        // Gives the texture the same sign GetPooledTemporary set, before it is written again as
        // the spare.
        if (source && isTemporary(source))
            RenderTexture::SetTexelSizeSign(*source, true);
        // Ping-pong: this destination is the next source, the old source the temporary in hand.
        inHand = source;
        source = destination;
    }

    bool copied = false;
    // The records after the last one that ran went away while it ran: its result
    // still has to reach the chain's destination.
    if (ran && source != chainDestination && source)
    {
        Graphics::Blit(source, chainDestination);
        copied = true;
    }
    // With no filters to run, a camera that was drawn into an intermediate still needs its image
    // brought to the final destination.
    if (needsIntermediate && !afterOpaque && chain.empty() && source)
    {
        if (!finalDestination && device)
            if (GfxRenderSurface* backDepth = device->GetBackBufferDepthSurface())
                backDepth->loadAction = 1;
        Graphics::Blit(source, finalDestination);
        copied = true;
    }

    // Later drawing for the camera keeps the depth buffer it rendered with.
    if (device && s_Chain.source && s_Chain.destination && isTemporary(s_Chain.source))
    {
        GfxRenderSurface* chainDepth = s_Chain.source->GetDepthSurfaceHandle();
        GfxRenderSurface* activeDepth = device->GetActiveRenderDepthSurface();
        GfxRenderSurface* activeColor = device->GetActiveRenderColorSurface(0);
        // The depth buffer can only be paired with the active colour target if width, height and
        // sample count agree; otherwise the current targets stay.
        if (chainDepth && activeDepth && chainDepth != activeDepth && activeColor && chainDepth->width == activeDepth->width &&
            chainDepth->height == activeDepth->height && chainDepth->samples == activeDepth->samples)
        {
            RenderTexture* active = RenderTexture::GetActive();
            RenderTexture::SetActive(1, &activeColor, chainDepth, &active, 0, -1, 0, 0);
        }
    }

    if (ran || copied)
        m_FinalTarget = finalDestination;
    // The chain's destination may be one of the pair, and the pair has its own release, so those
    // two are passed over here.
    for (RenderTexture* t : std::vector<RenderTexture*>(taken))
        if (t != m_FirstTemporary && t != m_SecondTemporary)
            GiveBack(t);
    // After the opaque chain the pair is kept, because the final chain still reads its source from
    // it.
    if (!afterOpaque)
        ReleaseTemporaries();
    s_Chain = saved;
}

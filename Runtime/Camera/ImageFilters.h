#pragma once
// A camera's post-processing chain: script components' image methods, each
// given a source and a destination render texture. The camera prepares two
// temporaries it renders into; the chain ping-pongs between them and further
// temporaries so that the last filter writes the camera's real target.
#include <cstdint>
#include <vector>

class Object;
class RenderTexture;

typedef void (*ImageFilterFunction)(Object* behaviour, RenderTexture* source, RenderTexture* destination);

struct ImageFilter
{
    Object* behaviour = nullptr;
    ImageFilterFunction function = nullptr;
    bool transformsToLDR = false;
    bool afterOpaque = false;
    // The behaviour's place among its game object's components (-1 without one).
    int componentIndex = -1;
};

// Where the chain's temporaries come from: the temporary pool ("ImageEffects
// Temp", the current camera's size, upright) unless a test puts its own.
struct ImageFilterTemporaries
{
    RenderTexture* (*get)(bool hdr, bool depth, int antiAliasing) = nullptr;
    void (*release)(RenderTexture* texture) = nullptr;
};
void SetImageFilterTemporaries(const ImageFilterTemporaries& temporaries);
const ImageFilterTemporaries& GetDefaultImageFilterTemporaries();

extern const char* const kImageFiltersUnsupportedMessage;

// While a filter function runs.
bool IsInsideImageFilter();
// While a filter runs whose screen destination the rendering camera's own target
// surfaces stand in for: those surfaces, which a blit to the screen then writes.
bool GetImageFilterScreenSurfaces(struct GfxRenderSurface*& color, struct GfxRenderSurface*& depth);

class Camera;
class MonoBehaviour;

// Script components' image methods as filters of the Camera on their game object
// (installed with the camera classes).
void InstallScriptImageFilters();
// The filter function of script components.
void ScriptImageFilter(Object* behaviour, RenderTexture* source, RenderTexture* destination);
// Registers the filters of the enabled script components beside a camera made
// after them.
void RegisterScriptImageFilters(Camera& camera);

class ImageFilters
{
public:
    ImageFilters() = default;
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;
    ~ImageFilters();

    // Replaces a record of the same behaviour and function; keeps component order.
    void Add(const ImageFilter& filter);
    void Remove(Object* behaviour, ImageFilterFunction function);
    bool Empty() const { return m_AfterOpaque.empty() && m_Filters.empty(); }
    bool HasAfterOpaqueFilters() const { return !m_AfterOpaque.empty(); }
    const std::vector<ImageFilter>& GetFilters(bool afterOpaque) const { return afterOpaque ? m_AfterOpaque : m_Filters; }

    // Takes the two temporaries the camera renders into (nothing without filters
    // unless forced); logs once per run when the device cannot render into them.
    void Prepare(bool force, bool hdr, int antiAliasing);
    // The needs-intermediate flag of the last Prepare, for the chains of the same render.
    bool GetPreparedNeedsIntermediate() const { return m_NeedsIntermediate; }
    RenderTexture* GetFirstTemporary() const { return m_FirstTemporary; }
    RenderTexture* GetSecondTemporary() const { return m_SecondTemporary; }
    // The texture the chain last wrote, null for the screen.
    RenderTexture* GetFinalTarget() const { return m_FinalTarget; }
    // The main chain's source.
    RenderTexture* GetChainSource(bool needsIntermediate, bool rendersToBackBuffer) const;

    // Runs one chain into the final destination (null: the screen). After the main
    // chain the temporaries of this render are given back.
    void Run(RenderTexture* finalDestination, bool needsIntermediate, bool afterOpaque, bool rendersToBackBuffer, bool hdr);
    // Gives back the prepared temporaries without running (a render that ended early).
    void ReleaseTemporaries();

private:
    std::vector<ImageFilter> m_AfterOpaque;
    std::vector<ImageFilter> m_Filters;
    RenderTexture* m_FirstTemporary = nullptr;
    RenderTexture* m_SecondTemporary = nullptr;
    RenderTexture* m_FinalTarget = nullptr;
    bool m_NeedsIntermediate = false;
    // Set while Run calls filters: a filter's script code may destroy the camera and this chain with it.
    bool* m_RunAlive = nullptr;
};

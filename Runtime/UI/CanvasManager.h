#pragma once
// The canvas manager: the root canvases in drawing order, the renderers each
// canvas must synchronise at its next update, and the frame hooks that size,
// place, update, submit and draw canvases.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

class Camera;
class Canvas;
class CanvasRenderer;

// Which canvases' batches a frame's update builds: every one, those cameras draw (world and
// camera-view canvases: no overlay), or none.
enum CanvasBatchNeed { kCanvasBatchesAll, kCanvasBatchesForCameras, kCanvasBatchesNone };

class CanvasManager
{
public:
    void AddRoot(Canvas& canvas);
    void RemoveRoot(Canvas& canvas);
    void SortRoots();
    void MarkAllDirty();
    int GetRenderOrder(Canvas& canvas) const;
    const std::vector<Canvas*>& GetRoots() const { return m_Roots; }
    bool IsRoot(const Canvas& canvas) const;

    void AddDirty(Canvas* canvas, CanvasRenderer& renderer);
    void RemoveDirty(Canvas* canvas, CanvasRenderer& renderer);
    void EraseDirtyKey(Canvas& canvas) { m_Dirty.erase(&canvas); }
    void SyncDirty(Canvas& canvas);
    size_t DirtyCount(Canvas& canvas) const;

    // Frame hooks.
    void UpdateCanvasRects();
    void PlaceCameraCanvases();
    // The will-render callback, then each root's entries, renderer data and batches: the batches of
    // the canvases the frame draws (an undrawn frame none; batch mode, which draws only offscreen
    // cameras, not the overlays'). A canvas left out keeps its rebuild pending for a frame that draws it.
    void UpdateAllCanvases(CanvasBatchNeed need = kCanvasBatchesAll);
    void DrawOverlayCanvases(int display);
    // World canvases to every camera (render-texture cameras first), camera canvases to
    // their camera, and both to one camera rendered on request.
    void SubmitWorldCanvases();
    void SubmitCameraCanvases();
    void SubmitCanvasesForCamera(Camera& camera);

    static void UpdateCanvas(Canvas& canvas, bool updateRect, bool buildBatches = true);
    static void DrawCanvas(Canvas& canvas);

private:
    void ForEachRoot(void (*fn)(Canvas&));
    std::vector<Canvas*> m_Roots;
    // Each canvas's dirty renderers, sorted by address and without repeats. A canvas keeps its
    // entry and the list its capacity from frame to frame: marking a moved graphic allocates nothing.
    std::map<Canvas*, std::vector<CanvasRenderer*>> m_Dirty;
    std::vector<CanvasRenderer*> m_Syncing;
    bool m_InSync = false;
};

CanvasManager& GetCanvasManager();
CanvasManager* GetCanvasManagerIfExists();
void CreateCanvasManager();
void DestroyCanvasManager();

// A camera rendered on request: camera canvases placed, every canvas updated
// (the script side's will-render call included), then the world canvases and the
// camera's own handed to it, even when it is disabled. The camera's explicit-render hook.
void PrepareCanvasesForExplicitRender(Camera& camera);

// The script side's "SendWillRenderCanvases", installed by the scripting layer.
typedef void (*WillRenderCanvasesHook)();
void SetWillRenderCanvasesHook(WillRenderCanvasesHook hook);

// Root order and child order of canvases.
bool CanvasRootLess(Canvas* a, Canvas* b);
bool CanvasChildLess(Canvas* a, Canvas* b);

extern const char* const kGUIZTestModeName;

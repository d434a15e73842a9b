#pragma once
// After a camera culled and before its render nodes are made: the renderer
// types that build camera-dependent geometry (lines face the camera) prepare
// their visible renderers through the engine callbacks' per-type lists.
struct CullResults;
class Camera;

void UpdateVisibleRenderersForCamera(const CullResults& results, Camera& camera);

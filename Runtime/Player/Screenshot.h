#pragma once
// Screenshots: a request (path and super-size factor n) is captured at the end
// of a rendered frame, by reading the frame back or, for n of 2 or more, by
// rendering the scene n × n times with sub-pixel shifted projections and
// interleaving the renders into an image n times the screen's size. The image
// is written as a 3-channel PNG by the screenshot thread. Main thread, except
// the save.
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Objects/BaseObject.h"

namespace Screenshot
{
    // Records a request: a copy of the path and the factor (a later request before
    // the capture replaces it). Scripts' capture calls end here.
    void RequestCapture(const char* path, int superSize);
    bool IsCapturePending();
    // Captures, starts the save and clears the request; nothing without one.
    void CaptureIfRequested();
    // Joins the running save (shutdown, and every new capture before its save).
    void WaitForSaveToFinish();

    // The projection shift of the render at column c, row r of n, for a camera
    // whose pixel viewport is W × H (elements 12/13 orthographic, 8/9 perspective).
    void JitterProjection(Matrix4x4f& projection, bool orthographic, int c, int r, int n, float W, float H);
    // Render (c, r) of the tile's pixel (k, j) lands at (k·n + c, j·n + r) of the result.
    void InterleaveTile(const uint32_t* tile, int w, int h, int c, int r, int n, uint32_t* result);
}

// The cameras a super-sized capture shifts; the render manager fills these.
struct ScreenshotCameraHooks
{
    void (*collectCameras)(dynamic_array<InstanceID>& out) = nullptr;
    bool (*getNormalizedViewport)(InstanceID camera, float rect[4]) = nullptr;
    void (*setNormalizedViewport)(InstanceID camera, const float rect[4]) = nullptr;
    void (*resetProjection)(InstanceID camera) = nullptr;
    // The computed projection, whether it is orthographic, and the pixel viewport size.
    bool (*getProjection)(InstanceID camera, Matrix4x4f& projection, bool& orthographic, float& width, float& height) = nullptr;
    void (*setCustomProjection)(InstanceID camera, const Matrix4x4f& projection) = nullptr;
};
ScreenshotCameraHooks& GetScreenshotCameraHooks();

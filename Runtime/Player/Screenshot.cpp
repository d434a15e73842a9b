/*
 * Holds one screenshot request, reads the frame back when the loop or the shell asks for the
 * capture, and writes a PNG on a worker thread. RequestCapture stores the path and factor, and
 * CaptureIfRequested consumes them. A factor below 2 copies the shown frame; a larger one renders
 * the scene n by n times with shifted projections and interleaves the tiles. The pixels then pass
 * to the worker in a SaveJob, and a new save waits for the previous one, so the single thread
 * never has two jobs.
 */
#include "Runtime/Player/Screenshot.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "Platform/GL/GLContext.h"
#include "Platform/GL/GLES.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageFileIO.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Graphics/Texture/TextureSettings.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/ShellInterface.h"

namespace
{
    // The pending request: an owned copy of the path (null: none) and the factor.
    char* s_PendingPath = nullptr;
    int s_SuperSize = 0;

    RuntimeStatic<Thread> s_ScreenshotThread(kMemThread, 16);
    struct RegisterScreenshotThread
    {
        RegisterScreenshotThread() { s_ScreenshotThread.Initialize("Screenshot", "ScreenshotThread", kStaticObjectCreateOnInit, 0); }
    } s_RegisterScreenshotThread;

    Thread& SaveThread()
    {
        // The thread object may not exist yet when the first save comes, so it is made on demand.
        if (!s_ScreenshotThread.Get())
            s_ScreenshotThread.Create();
        return *s_ScreenshotThread.Get();
    }

    // Allocated by CaptureIfRequested. Once the thread runs, SaveThreadMain owns and deletes it;
    // after a failed capture the requester deletes it.
    struct SaveJob
    {
        std::string path;
        ImageBuffer image;
    };

    void* SaveThreadMain(void* data)
    {
        SaveJob* job = static_cast<SaveJob*>(data);
        // The size stays the same and only alpha is dropped. Doing this here keeps the conversion
        // and the PNG encoding off the calling thread.
        job->image.Convert(job->image.GetWidth(), job->image.GetHeight(), kTexFormatRGB24, 0);
        if (!SaveImageAsPNG(job->image, job->path.c_str()))
            ErrorString("Failed to store screen shot");
        delete job;
        return nullptr;
    }

    void ClearRequest()
    {
        if (s_PendingPath)
            FreeMemory(s_PendingPath, kMemString);
        s_PendingPath = nullptr;
        s_SuperSize = 0;
    }

    // The frame the device shows now, bottom row first. GL reads whatever the
    // present step bound for reading (the resolved frame); other devices read
    // through their own call.
    bool ReadBack(int w, int h, uint8_t* rgba)
    {
        if (pal::GLContext::Current())
        {
            namespace gl = pal::gles;
            // Older GL errors are drained first, so that the check after the read reports on this
            // read alone.
            while (gl::GetError() != 0)
            {
            }
            gl::ReadPixels(0, 0, w, h, gl::RGBA, gl::UNSIGNED_BYTE, rgba);
            return gl::GetError() == 0;
        }
        return IsGfxDevice() && GetGfxDevice().CaptureScreenshot(0, 0, w, h, rgba);
    }

    bool GetSRGBWrite()
    {
        const PlayerLoopServices& s = GetPlayerLoopServices();
        return s.gfxGetSRGBWrite ? s.gfxGetSRGBWrite() : false;
    }
    void SetSRGBWrite(bool on)
    {
        if (void (*set)(bool) = GetPlayerLoopServices().gfxSetSRGBWrite)
            set(on);
    }

    // Cameras and textures are remembered by instance ID, so one destroyed during the renders is
    // skipped on restore instead of being reached through a stale pointer.
    struct CameraRecord
    {
        InstanceID id;
        float rect[4];
    };
    struct TextureRecord
    {
        InstanceID id;
        float mipBias;
    };

    bool CaptureSuperSized(int w, int h, int n, ImageBuffer& result)
    {
        // A factor from script may ask for more renders and memory than any
        // frame can give, or more than an image can hold.
        constexpr int kMaxSuperSize = 16;
        // The products are taken in 64 bits so that they can't overflow before the test. The width
        // limit is divided by 4 because a row holds four bytes per pixel and its byte count must
        // fit an int.
        const int64_t wide = static_cast<int64_t>(w) * n, high = static_cast<int64_t>(h) * n;
        if (n > kMaxSuperSize || wide > INT32_MAX / 4 || high > INT32_MAX)
            return false;
        result.SetSize(static_cast<int>(wide), static_cast<int>(high), kTexFormatRGBA32, true);
        ImageBuffer tile(w, h, kTexFormatRGBA32);
        // Both buffers are checked before any engine state is changed, so this exit has nothing to
        // restore.
        if (!result.GetPixels() || !tile.GetPixels())
            return false;
        const bool srgb = GetSRGBWrite();
        ScreenshotCameraHooks& cams = GetScreenshotCameraHooks();

        dynamic_array<CameraRecord> cameras(kMemDynamicArray);
        if (cams.collectCameras && cams.getNormalizedViewport)
        {
            dynamic_array<InstanceID> ids(kMemTempAlloc);
            cams.collectCameras(ids);
            for (InstanceID id : ids)
            {
                CameraRecord c{id, {0, 0, 1, 1}};
                // A camera whose viewport can't be read is left out, so it is neither shifted nor
                // restored.
                if (cams.getNormalizedViewport(id, c.rect))
                    cameras.push_back(c);
            }
        }

        // Sharper textures: the renders are averaged down n times.
        const float bias = -1.0f - std::log2(static_cast<float>(n));
        // For n = 4 the bias is -1 - 2 = -3, which selects mips three levels sharper.
        dynamic_array<TextureRecord> textures(kMemDynamicArray);
        {
            dynamic_array<Object*> objects(kMemTempAlloc);
            FindLoadedObjectsOfClass(ClassID(Texture), objects);
            for (Object* o : objects)
            {
                Texture* t = static_cast<Texture*>(o);
                // The old bias is recorded before it is changed. Only 2D textures with more than
                // one mip get the new one.
                textures.push_back(TextureRecord{t->GetInstanceID(), t->GetSettings().m_MipBias});
                if (t->CountMipmaps() > 1 && t->GetDimension() == 2)
                    t->GetSettings().m_MipBias += bias;
                t->ApplySettings();
            }
        }
        int anisoMin = 1, anisoMax = 1;
        GetUserAnisoLimits(anisoMin, anisoMax);
        SetUserAnisoLimits(16, 16);

        bool ok = true;
        // A failed read ends both loops through ok and still falls through to the restoring code
        // below.
        for (int r = 0; r < n && ok; ++r)
            for (int c = 0; c < n && ok; ++c)
            {
                for (const CameraRecord& cam : cameras)
                {
                    if (!FindObjectByInstanceID(cam.id) || !cams.resetProjection || !cams.getProjection || !cams.setCustomProjection)
                        continue;
                    // The projection is reset before it is read, so each tile's shift starts from
                    // the plain matrix and does not add to the previous tile's.
                    cams.resetProjection(cam.id);
                    Matrix4x4f m;
                    bool ortho = false;
                    float W = 0, H = 0;
                    if (!cams.getProjection(cam.id, m, ortho, W, H))
                        continue;
                    Screenshot::JitterProjection(m, ortho, c, r, n, W, H);
                    cams.setCustomProjection(cam.id, m);
                }
                // World and camera canvases have to be handed to the cameras again for each tile,
                // before the cameras render.
                PlayerLoopCallHooks41And42();
                if (void (*render)(int) = GetPlayerLoopServices().renderDisplayCameras)
                    render(0);
                // Overlay canvases are drawn with sRGB writes off, and the former state is back
                // before slot 44 runs. The read comes last because it takes the frame that the
                // present step leaves bound.
                SetSRGBWrite(false);
                PlayerLoopCallDisplayHook43(0);
                SetSRGBWrite(srgb);
                PlayerLoopCallDisplayHook44(0);
                ok = ReadBack(w, h, tile.GetPixels());
                if (ok)
                    Screenshot::InterleaveTile(reinterpret_cast<const uint32_t*>(tile.GetPixels()), w, h, c, r, n,
                                               reinterpret_cast<uint32_t*>(result.GetPixels()));
            }

        // From here on the state is put back after success and failure alike.
        SetUserAnisoLimits(anisoMin, anisoMax);
        for (const TextureRecord& rec : textures)
            if (Texture* t = static_cast<Texture*>(FindObjectByInstanceID(rec.id)))
            {
                t->GetSettings().m_MipBias = rec.mipBias;
                t->ApplySettings();
            }
        for (const CameraRecord& cam : cameras)
            if (FindObjectByInstanceID(cam.id))
            {
                if (cams.setNormalizedViewport)
                    cams.setNormalizedViewport(cam.id, cam.rect);
                // This drops the shifted matrix of the last tile.
                if (cams.resetProjection)
                    cams.resetProjection(cam.id);
            }
        SetSRGBWrite(srgb);
        return ok;
    }

    ScreenshotCameraHooks s_CameraHooks;
}

ScreenshotCameraHooks& GetScreenshotCameraHooks() { return s_CameraHooks; }

void Screenshot::RequestCapture(const char* path, int superSize)
{
    // A new request replaces a waiting one, and a null or empty path just cancels it. The path is
    // copied, so the caller may free its string at once.
    ClearRequest();
    if (!path || !*path)
        return;
    const size_t n = std::strlen(path) + 1;
    s_PendingPath = static_cast<char*>(AllocateMemory(n, 1, kMemString, 0, __FILE__, __LINE__));
    std::memcpy(s_PendingPath, path, n);
    s_SuperSize = superSize;
}

bool Screenshot::IsCapturePending() { return s_PendingPath != nullptr; }

void Screenshot::JitterProjection(Matrix4x4f& m, bool orthographic, int c, int r, int n, float W, float H)
{
    // The shift is a fraction of a pixel in clip units, where a pixel is 2 / W wide. With n = 2
    // and W = 100, column 0 gives -0.5 / 50 = -0.01, half a pixel, and column 1 gives 0. W and H
    // must not be zero.
    const float dx = (static_cast<float>(c) / static_cast<float>(n) - 0.5f) / (0.5f * W);
    const float dy = (static_cast<float>(r) / static_cast<float>(n) - 0.5f) / (0.5f * H);
    float* e = m.GetPtr();
    if (orthographic)
    {
        e[12] -= dx;
        e[13] -= dy;
    }
    else
    {
        // In a perspective matrix this element is multiplied by view z and later divided by w =
        // -z. Adding here therefore moves the image the same way as subtracting from the
        // translation does in the orthographic case.
        e[8] += dx;
        e[9] += dy;
    }
}

void Screenshot::InterleaveTile(const uint32_t* tile, int w, int h, int c, int r, int n, uint32_t* result)
{
    // Each tile pixel lands in its own n by n block. With w = 100, n = 2, c = 1 and r = 0, pixel 3
    // of row 5 goes to (5 * 2 + 0) * 200 + 3 * 2 + 1 = 2007. The result must hold w * n by h * n
    // pixels, and the n * n tiles together fill it without overlap.
    const size_t stride = static_cast<size_t>(w) * static_cast<size_t>(n);
    for (int j = 0; j < h; ++j)
        for (int k = 0; k < w; ++k)
            result[(static_cast<size_t>(j) * n + r) * stride + static_cast<size_t>(k) * n + c] = tile[static_cast<size_t>(j) * w + k];
}

void Screenshot::CaptureIfRequested()
{
    if (!s_PendingPath)
        return;
    const int n = s_SuperSize;
    const ScreenManager* screen = GetScreenManagerPtr();
    const int w = screen ? screen->GetWidth() : 0;
    const int h = screen ? screen->GetHeight() : 0;
    auto* job = new SaveJob();
    // No screen manager gives a size of zero, which is handled as a failed capture.
    bool captured = w > 0 && h > 0;
    // Zero and negative factors also mean one plain copy of the frame.
    if (captured && n < 2)
    {
        job->image.SetSize(w, h, kTexFormatRGBA32, true);
        captured = ReadBack(w, h, job->image.GetPixels());
    }
    else if (captured)
        captured = CaptureSuperSized(w, h, n, job->image);
    if (captured)
    {
        job->path = s_PendingPath;
        Thread& thread = SaveThread();
        // The previous save must have ended before the thread object is run again, so captures in
        // quick succession block here. After Run the job belongs to the worker and must not be
        // touched.
        thread.WaitForExit(true);
        thread.SetName("Screenshot");
        thread.Run(&SaveThreadMain, job);
    }
    else
    {
        delete job;
        ErrorString("Failed to capture screen shot");
    }
    // The request is dropped after a failure too, otherwise it would be tried again on the next
    // call.
    ClearRequest();
}

void Screenshot::WaitForSaveToFinish()
{
    // Get is used instead of SaveThread, so waiting doesn't create a thread that never had work.
    if (Thread* t = s_ScreenshotThread.Get())
        t->WaitForExit(true);
}

void InstallScreenshotEngineServices()
{
    ShellEngineEntries& e = GetShellEngineEntries();
    if (!e.isScreenshotRequested)
        e.isScreenshotRequested = &Screenshot::IsCapturePending;
    if (!e.captureScreenshot)
        e.captureScreenshot = &Screenshot::CaptureIfRequested;
    if (!e.waitForScreenshotWriter)
        e.waitForScreenshotWriter = &Screenshot::WaitForSaveToFinish;
    PlayerLoopServices& loop = GetPlayerLoopServices();
    // The shell and the loop get the same function. Whichever calls first consumes the request,
    // and the other then finds none.
    if (!loop.captureScreenshotIfRequested)
        loop.captureScreenshotIfRequested = &Screenshot::CaptureIfRequested;
}

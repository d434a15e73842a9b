/*
 * Provides a real device that writes the calls it receives as lines of text, and two ways to place
 * it behind a GfxDeviceClient. Calls recorded on the client reach the sink when the worker runs
 * them, and tests compare the resulting lines, including their order. RecordingDeviceTest builds
 * the pair through the device hooks and needs Synced before the log is read. PumpedClient wires
 * the pair directly and leaves commands in the ring until Pump, so the raw bytes can be inspected
 * first. Both keep a plain pointer to the sink beside the client and delete only the client.
 */
#pragma once
// The real devices the threaded tests put behind the recording device: the
// logging device, extended to log what the equivalence checks compare, and a
// test fixture that makes a recording device over it through the ordinary
// device creation (the client hook), threaded or not.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/LoggingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace threadedtest
{
    // What the last destroyed sink device had logged.
    inline std::vector<std::string> g_LastLog;

    // Many overrides log and then forward to LoggingGfxDevice; others only log, so the base class
    // never sees those calls. Lines that begin with two spaces add detail to a call and are
    // written after the base version has returned. The exact text matters, because tests compare
    // whole strings.
    class SinkLoggingDevice : public LoggingGfxDevice
    {
    public:
        SinkLoggingDevice() { m_Renderer = kGfxRendererOpenGLES3x; }
        // The log dies with the device, so it is copied out here. That keeps the lines written
        // during shutdown readable after the client has been deleted.
        ~SinkLoggingDevice() override { g_LastLog = log; }
        // Tests clear this to make the device report itself as invalid. It is a plain bool, so
        // change it while no worker thread is running commands.
        bool valid = true;

        bool IsValidState() override { return valid; }
        void SetStateValue(int v) override
        {
            LogF("SetStateValue %d", v);
            LoggingGfxDevice::SetStateValue(v);
        }
        void SetInvertProjectionMatrix(bool e) override
        {
            LogF("SetInvertProjectionMatrix %d", e);
            LoggingGfxDevice::SetInvertProjectionMatrix(e);
        }
        void InvalidateState() override
        {
            Log("InvalidateState");
            LoggingGfxDevice::InvalidateState();
        }
        void SetWorldMatrix(const Matrix4x4f& m) override
        {
            // Only three elements are sampled, so matrices that differ elsewhere give the same
            // line. An identity matrix logs 1 1 0.
            LogF("SetWorldMatrix %g %g %g", m[0], m[5], m[12]);
            LoggingGfxDevice::SetWorldMatrix(m);
        }
        void SetViewMatrix(const Matrix4x4f& m) override
        {
            LogF("SetViewMatrix %g %g", m[0], m[14]);
            LoggingGfxDevice::SetViewMatrix(m);
        }
        void SetProjectionMatrix(const Matrix4x4f& m) override
        {
            LogF("SetProjectionMatrix %g %g", m[0], m[10]);
            LoggingGfxDevice::SetProjectionMatrix(m);
        }
        void UpdateViewProjectionMatrix() override
        {
            Log("UpdateViewProjectionMatrix");
            LoggingGfxDevice::UpdateViewProjectionMatrix();
        }
        DeviceBlendState* CreateBlendState(const GfxBlendState& s) override
        {
            LogF("CreateBlendState src=%d dst=%d", s.srcBlend, s.dstBlend);
            return LoggingGfxDevice::CreateBlendState(s);
        }
        DeviceDepthState* CreateDepthState(const GfxDepthState& s) override
        {
            LogF("CreateDepthState func=%d write=%d", s.depthFunc, s.depthWrite);
            return LoggingGfxDevice::CreateDepthState(s);
        }
        // A null state is logged as -1 in this setter and the next two, which keeps it apart from
        // a real state whose value is 0.
        void SetBlendState(const DeviceBlendState* s) override { LogF("SetBlendState src=%d dst=%d", s ? s->source.srcBlend : -1, s ? s->source.dstBlend : -1); }
        void SetDepthState(const DeviceDepthState* s) override { LogF("SetDepthState func=%d", s ? s->source.depthFunc : -1); }
        void SetStencilState(const DeviceStencilState* s, int ref) override { LogF("SetStencilState enable=%d ref=%d", s ? s->source.stencilEnable : -1, ref); }
        void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const*, const uint8_t* const* blocks) override
        {
            // The first value of stage 0: its header word, then the value.
            float v = -1;
            // Each level of pointer is checked, so a missing stage 0 logs program=-1 and a missing
            // block logs value=-1. A block that is present must hold at least 8 bytes. The copy
            // avoids reading a float through a byte pointer that may not be aligned.
            if (programs && programs[0] && blocks && blocks[0])
                std::memcpy(&v, blocks[0] + 4, 4);
            LogF("SetShadersThreadable program=%d value=%g", programs && programs[0] ? programs[0]->programKind : -1, v);
        }
        void ApplyShaderProperties(const ShaderPropertySheet& sheet) override
        {
            // An empty sheet logs first=-1, because index 0 exists only when the count is not
            // zero.
            LogF("ApplyShaderProperties count=%d first=%g", sheet.Count(), sheet.Count() ? sheet.GetFloatAt(0) : -1.0f);
        }
        void AcquireThreadOwnership() override { Log("AcquireThreadOwnership"); }
        void ReleaseThreadOwnership() override { Log("ReleaseThreadOwnership"); }
        void SetRenderTargets(const RenderTargetSetup& setup) override
        {
            LoggingGfxDevice::SetRenderTargets(setup);
            // An absent colour or depth surface prints -1 for its fields, so every setup gives a
            // line of the same shape.
            LogF("  targets color0=%dx%d depth=%dx%d back=%d", setup.color[0] ? setup.color[0]->width : -1, setup.color[0] ? setup.color[0]->height : -1,
                 setup.depth ? setup.depth->width : -1, setup.depth ? setup.depth->height : -1, setup.depth ? setup.depth->backBuffer : -1);
        }
        void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, size_t size, int width, int height, int format, int mips,
                             uint32_t flags, int colorSpace) override
        {
            // A cheap fingerprint that reads every 4093rd byte. For 10000 bytes it reads offsets
            // 0, 4093 and 8186; if those hold 1, 2 and 3 the sum is (1 * 31 + 2) * 31 + 3 = 1026.
            // Changes between the sampled offsets go unnoticed, unsigned overflow simply wraps,
            // and null data gives 0.
            uint32_t sum = 0;
            for (size_t i = 0; data && i < size; i += 4093)
                sum = sum * 31 + data[i];
            LoggingGfxDevice::UploadTexture2D(texture, dim, data, size, width, height, format, mips, flags, colorSpace);
            LogF("  data=%d sum=%u", data ? 1 : 0, sum);
        }
        void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mip, int x, int y, int w, int h, int format, int cs) override
        {
            LoggingGfxDevice::UploadTextureSubData2D(texture, data, size, mip, x, y, w, h, format, cs);
            // Null or empty data logs -1, which no real byte can equal.
            LogF("  first=%d", data && size ? data[0] : -1);
        }
        void FlushCommands() override { Log("FlushCommands"); }
        void SetGlobalDepthBias(float b, float s) override
        {
            LogF("SetGlobalDepthBias %g %g", b, s);
            LoggingGfxDevice::SetGlobalDepthBias(b, s);
        }
        void SetTextureName(TextureID t, const char* n) override { LogF("SetTextureName %d %s", t, n); }
        void DrawProcedural(GfxPrimitiveType t, int v, int i) override { LogF("DrawProcedural %d %d %d", t, v, i); }
        void SetStereoMode(int m) override { LogF("SetStereoMode %d", m); }
        void ImmediateBegin(GfxPrimitiveType t, const ChannelAssignments*) override { LogF("ImmediateBegin %d", t); }
        void ImmediateVertex(float x, float y, float z) override { LogF("ImmediateVertex %g %g %g", x, y, z); }
        void ImmediateColor(float r, float g, float b, float a) override { LogF("ImmediateColor %g %g %g %g", r, g, b, a); }
        void ImmediateEnd() override { Log("ImmediateEnd"); }
        void ResetFrameStats() override { Log("ResetFrameStats"); }
        void DeleteTexture(TextureID t) override { LogF("DeleteTexture id=%d", t); }
        void EndBufferWrite(GfxBuffer* b, size_t n) override
        {
            LoggingGfxDevice::EndBufferWrite(b, n);
            // The target is tested before the downcast because static_cast does no check of its
            // own, and only a vertex buffer may be treated as a LoggingVertexBuffer. Null and
            // other kinds of buffer add no detail line.
            const LoggingBuffer* bytes = b && b->target == GfxBuffer::kVertex ? static_cast<LoggingVertexBuffer*>(static_cast<VertexBuffer*>(b)) : nullptr;
            if (bytes && !bytes->bytes.empty())
                LogF("  buffer[0]=%d", bytes->bytes[0]);
        }
        // Nothing is compiled: the type is only logged, and programKind is 0 for every program. A
        // later SetShadersThreadable therefore logs program=0 for a program made here and -1 for
        // none. The object lives until DestroyGpuProgram deletes it.
        GpuProgram* CreateGpuProgram(int type, const char*, void*) override
        {
            LogF("CreateGpuProgram %d", type);
            GpuProgram* p = new GpuProgram;
            p->programKind = 0;
            return p;
        }
        void DestroyGpuProgram(GpuProgram* p) override
        {
            Log("DestroyGpuProgram");
            delete p;
        }
        // What the shell's present does on the device's thread (it reaches the recording device).
        std::function<void()> onPresent;
        void PresentBackBuffer() override
        {
            // The base present runs first, so the callback sees a present that has already been
            // done. It runs on whichever thread executes this call, which is the worker's when the
            // client is threaded, so set it before the present is recorded.
            LoggingGfxDevice::PresentBackBuffer();
            if (onPresent)
                onPresent();
        }
        void RegisterNativeTexture(TextureID texture, intptr_t native, TextureDimension) override
        {
            // The native handle is narrowed to int for printing, so tests should use small values
            // if they compare it.
            LogF("RegisterNativeTexture id=%d native=%d", texture, int(native));
        }
        bool DeleteNativeTexture(intptr_t texture) override
        {
            // The owner flag is taken at the moment of the call, so the line shows whether the
            // call ran while the real device's thread ownership was held.
            LogF("DeleteNativeTexture %d owner=%d", int(texture), IsRealGfxDeviceThreadOwner() ? 1 : 0);
            return true;
        }
        bool BlitToNativeFramebuffer(TextureID texture, uint32_t framebuffer, int w, int h) override
        {
            LogF("BlitToNativeFramebuffer %d %u %dx%d owner=%d", texture, framebuffer, w, h, IsRealGfxDeviceThreadOwner() ? 1 : 0);
            return true;
        }
        void CreateTextureStorage(TextureID t, TextureDimension, int w, int h, int, uint32_t, int32_t out[2]) override
        {
            LogF("CreateTextureStorage %d %dx%d", t, w, h);
            // The requested size is returned unchanged as the size of the storage.
            out[0] = w, out[1] = h;
        }
        void UploadTextureStorage(TextureID t, const RectInt&, const void* data) override
        {
            // Only the first byte is read, so non-null data must hold at least one byte whatever
            // the rectangle says.
            LogF("UploadTextureStorage %d byte=%d", t, data ? *static_cast<const uint8_t*>(data) : -1);
        }
        void RestoreContextState(uint64_t context) override { LogF("RestoreContextState %d", int(context)); }
        void GetComputeBufferData(int id, void* destination, size_t size) override
        {
            LogF("GetComputeBufferData %d", id);
            // The constant fill lets a caller check that all the requested bytes came back, and
            // the destination must have room for size bytes.
            std::memset(destination, 0x5A, size);
        }
        bool CaptureScreenshot(int x, int y, int w, int h, uint8_t* rgba) override
        {
            LoggingGfxDevice::CaptureScreenshot(x, y, w, h, rgba);
            // The mark is written after the base call so that it is what the caller finds in the
            // first byte. An empty rectangle or a null pointer has no first byte to write.
            if (rgba && w > 0 && h > 0)
                rgba[0] = 42;
            return true;
        }
    };

    // The creation hook captures nothing, so it passes the new device to the fixture through this
    // global. It points to the latest sink built and is usable only while that sink lives.
    inline SinkLoggingDevice* g_Made = nullptr;

    // A recording device made through device creation over a sink device.
    class RecordingDeviceTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The hooks are global, so they are saved before the first change and put back in
            // TearDown; otherwise the sink would leak into later tests.
            m_SavedHooks = GetGfxDeviceHooks();
            GetGfxDeviceHooks().createGLESDevice = [](int) -> GfxDevice* { return g_Made = new SinkLoggingDevice; };
            InstallRecordingGfxDevice();
            // Capabilities are global too, and starting from defaults keeps values set by an
            // earlier test out of this one.
            GetGfxDeviceCaps() = GfxDeviceCaps();
        }
        void TearDown() override
        {
            // The device goes first, while the hooks it was created under are still in place, and
            // only then is the global state restored.
            Destroy();
            GetGfxDeviceHooks() = m_SavedHooks;
            SetGfxThreadingMode(kGfxThreadingModeDirect);
        }
        GfxDeviceClient* Make(bool threaded)
        {
            // A test may call this again to switch modes. The previous pair is destroyed first, so
            // pointers kept from an earlier call are dead afterwards.
            Destroy();
            GfxDevice* d = CreateClientGfxDevice(kGfxRendererOpenGLES3x, threaded ? kGfxCreateThreaded : 0u);
            // The cast is unchecked and relies on SetUp having installed the recording device,
            // which makes creation return a client.
            client = static_cast<GfxDeviceClient*>(d);
            real = g_Made;
            return client;
        }
        // Can be called with no device or twice in a row, since deleting null does nothing. The
        // real pointer is only cleared, not deleted, because the fixture does not own it.
        void Destroy()
        {
            delete client;
            client = nullptr;
            real = nullptr;
        }
        // The real device's log once the worker has run everything recorded so far.
        std::vector<std::string> Synced()
        {
            // The worker appends to the same log, so it has to finish before the loop below reads
            // it.
            client->FinishCommands();
            std::vector<std::string> r;
            for (const std::string& line : real->log)
                if (line != "FinishCommands")
                    r.push_back(line);
            return r;
        }

        GfxDeviceClient* client = nullptr;
        SinkLoggingDevice* real = nullptr;
        GfxDeviceHooks m_SavedHooks;
    };

    // A threaded recording device whose worker the test pumps by hand.
    struct PumpedClient
    {
        PumpedClient()
        {
            // The client is built directly, without the device hooks, so this also works outside
            // the fixture. The worker and the client are both given the same sink before any test
            // code runs.
            client = new GfxDeviceClient(true, kGfxCreateThreaded);
            real = new SinkLoggingDevice;
            client->GetWorker().StartupWithDevice(real, false);
            client->SetRealGfxDevice(real);
        }
        ~PumpedClient() { delete client; }
        // The count is in commands, not bytes: a chunk release with 480000 bytes of vertices is
        // one. A test has to count what it recorded, because anything beyond the count stays in
        // the ring and does not reach the log.
        void Pump(int commands)
        {
            for (int i = 0; i < commands; ++i)
                client->GetWorker().RunCommand();
            // A worker thread gives the space back before it waits; this one never waits.
            client->GetWorker().ReleaseReadSpace();
        }
        // This is the start of the buffer, not the current read position, so offsets match the
        // recorded commands only while the stream has not wrapped.
        const uint8_t* Ring() const { return static_cast<const uint8_t*>(client->GetCurrentStream()->GetBuffer()); }
        // The offset counts bytes, so the second 32-bit word is Word(4). Copying the bytes allows
        // any alignment, and the offset is not checked against the size of the buffer.
        uint32_t Word(size_t offset) const
        {
            uint32_t w;
            std::memcpy(&w, Ring() + offset, 4);
            return w;
        }
        GfxDeviceClient* client;
        SinkLoggingDevice* real;
    };
}

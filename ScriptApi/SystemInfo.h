#pragma once
// What the device and its graphics can do, the profiler's heap sizes and the quality
// settings script code may change. Nothing is cached: every read asks the engine.
#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptString.h"

namespace OrvanEngine
{
enum class DeviceType : int32_t
{
    Unknown = 0,
    Handheld = 1,
    Console = 2,
    Desktop = 3,
};

namespace Rendering
{
// The renderer kinds get_graphicsDeviceType answers (0 without a device).
enum class GraphicsDeviceType : int32_t
{
    Null = 4,
    OpenGLES2 = 8,
    OpenGLES3 = 11,
    Metal = 16,
    OpenGLCore = 17,
};
// The kind's member name; a number without a member as its decimal text.
std::string GraphicsDeviceTypeName(int32_t kind);
} // namespace Rendering

enum class ColorSpace : int32_t
{
    Uninitialized = -1,
    Gamma = 0,
    Linear = 1,
};

class SystemInfo
{
public:
    SystemInfo() = delete;

    static Ref<String> get_operatingSystem();
    static Ref<String> get_processorType();
    static int32_t get_processorCount();
    static int32_t get_systemMemorySize();      // MB
    static int32_t get_graphicsMemorySize();    // MB
    static Ref<String> get_graphicsDeviceName();
    static Ref<String> get_graphicsDeviceVendor();
    static int32_t get_graphicsDeviceID();
    static int32_t get_graphicsDeviceVendorID();
    static int32_t get_graphicsDeviceType();
    static Ref<String> get_graphicsDeviceVersion();
    static int32_t get_graphicsShaderLevel();
    static bool get_graphicsMultiThreaded();
    static bool get_supportsRenderTextures();
    static bool get_supportsImageEffects();
    static bool get_supports3DTextures();
    static bool get_supportsComputeShaders();
    static int32_t get_supportedRenderTargetCount();
    static bool get_supportsStencil();
    // Formats 0 to 22; any other raises the argument error.
    static bool SupportsRenderTextureFormat(int32_t format);
    static Ref<String> get_deviceUniqueIdentifier();
    static Ref<String> get_deviceName();
    static Ref<String> get_deviceModel();
    static DeviceType get_deviceType();
    static int32_t get_maxTextureSize();
};

class Profiler
{
public:
    Profiler() = delete;

    static uint32_t get_usedHeapSize();
    static uint32_t GetMonoHeapSize();
    static uint32_t GetMonoUsedSize();
};

class QualitySettings
{
public:
    QualitySettings() = delete;

    static void set_antiAliasing(int32_t samples);
    static ColorSpace get_activeColorSpace();
};

namespace VR
{
class VRSettings
{
public:
    VRSettings() = delete;

    static bool get_enabled();
};
} // namespace VR
} // namespace OrvanEngine

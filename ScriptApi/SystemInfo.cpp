/*
 * Forwards script-side queries about the device, graphics, profiler heaps, colour space and VR,
 * plus the anti-aliasing setter, to the engine through internal calls named by their full script
 * signature. Each method keeps its InternalCall in a function-local static, so the wrapper is
 * built on the first call and reused, while the value is fetched again on every call. The device
 * type and colour space cross as int32_t and are cast here. GraphicsDeviceTypeName stands apart:
 * it asks the engine nothing and only turns a number into text.
 */
#include "ScriptApi/SystemInfo.h"

#include "Platform/ScriptRuntime/InternalCall.h"

namespace OrvanEngine
{
// Defines one getter without arguments and joins its signature from the stringized class and
// method names. (int32_t, SystemInfo, get_processorCount) gives
// "OrvanEngine.SystemInfo::get_processorCount()", so renaming a method here also changes which
// engine function is asked for.
#define ORVAN_INFO_GETTER(type, cls, name)                                   \
    type cls::name()                                                        \
    {                                                                       \
        static InternalCall<type()> ic{"OrvanEngine." #cls "::" #name "()"}; \
        return ic();                                                        \
    }
ORVAN_INFO_GETTER(Ref<String>, SystemInfo, get_operatingSystem)
ORVAN_INFO_GETTER(Ref<String>, SystemInfo, get_processorType)
ORVAN_INFO_GETTER(int32_t, SystemInfo, get_processorCount)
ORVAN_INFO_GETTER(int32_t, SystemInfo, get_systemMemorySize)
ORVAN_INFO_GETTER(int32_t, SystemInfo, get_graphicsMemorySize)
ORVAN_INFO_GETTER(Ref<String>, SystemInfo, get_graphicsDeviceName)
ORVAN_INFO_GETTER(Ref<String>, SystemInfo, get_graphicsDeviceVendor)
ORVAN_INFO_GETTER(int32_t, SystemInfo, get_graphicsDeviceID)
ORVAN_INFO_GETTER(int32_t, SystemInfo, get_graphicsDeviceVendorID)
ORVAN_INFO_GETTER(int32_t, SystemInfo, get_graphicsDeviceType)
ORVAN_INFO_GETTER(Ref<String>, SystemInfo, get_graphicsDeviceVersion)
ORVAN_INFO_GETTER(int32_t, SystemInfo, get_graphicsShaderLevel)
ORVAN_INFO_GETTER(bool, SystemInfo, get_graphicsMultiThreaded)
ORVAN_INFO_GETTER(bool, SystemInfo, get_supportsRenderTextures)
ORVAN_INFO_GETTER(bool, SystemInfo, get_supportsImageEffects)
ORVAN_INFO_GETTER(bool, SystemInfo, get_supports3DTextures)
ORVAN_INFO_GETTER(bool, SystemInfo, get_supportsComputeShaders)
ORVAN_INFO_GETTER(int32_t, SystemInfo, get_supportedRenderTargetCount)
ORVAN_INFO_GETTER(bool, SystemInfo, get_supportsStencil)
ORVAN_INFO_GETTER(Ref<String>, SystemInfo, get_deviceUniqueIdentifier)
ORVAN_INFO_GETTER(Ref<String>, SystemInfo, get_deviceName)
ORVAN_INFO_GETTER(Ref<String>, SystemInfo, get_deviceModel)
ORVAN_INFO_GETTER(int32_t, SystemInfo, get_maxTextureSize)
ORVAN_INFO_GETTER(uint32_t, Profiler, get_usedHeapSize)
ORVAN_INFO_GETTER(uint32_t, Profiler, GetMonoHeapSize)
ORVAN_INFO_GETTER(uint32_t, Profiler, GetMonoUsedSize)
#undef ORVAN_INFO_GETTER

bool SystemInfo::SupportsRenderTextureFormat(int32_t format)
{
    // The signature must name the script enumeration, although the value itself crosses as a plain
    // int32_t.
    static InternalCall<bool(int32_t)> ic{"OrvanEngine.SystemInfo::SupportsRenderTextureFormat(OrvanEngine.RenderTextureFormat)"};
    return ic(format);
}

DeviceType SystemInfo::get_deviceType()
{
    // The call is typed by the enumeration's underlying int32_t; the cast checks nothing, so a
    // number without an enumerator passes through unchanged.
    static InternalCall<int32_t()> ic{"OrvanEngine.SystemInfo::get_deviceType()"};
    return static_cast<DeviceType>(ic());
}

void QualitySettings::set_antiAliasing(int32_t samples)
{
    static InternalCall<void(int32_t)> ic{"OrvanEngine.QualitySettings::set_antiAliasing(System.Int32)"};
    ic(samples);
}

ColorSpace QualitySettings::get_activeColorSpace()
{
    static InternalCall<int32_t()> ic{"OrvanEngine.QualitySettings::get_activeColorSpace()"};
    return static_cast<ColorSpace>(ic());
}

bool VR::VRSettings::get_enabled()
{
    static InternalCall<bool()> ic{"OrvanEngine.VR.VRSettings::get_enabled()"};
    return ic();
}
} // namespace OrvanEngine

std::string OrvanEngine::Rendering::GraphicsDeviceTypeName(int32_t kind)
{
    switch (static_cast<GraphicsDeviceType>(kind))
    {
    case GraphicsDeviceType::Null: return "Null";
    case GraphicsDeviceType::OpenGLES2: return "OpenGLES2";
    case GraphicsDeviceType::OpenGLES3: return "OpenGLES3";
    case GraphicsDeviceType::Metal: return "Metal";
    case GraphicsDeviceType::OpenGLCore: return "OpenGLCore";
    }
    // Reached by numbers that match no case, as the switch has no default: 16 returns "Metal"
    // above, while 0 arrives here and returns "0".
    return std::to_string(kind);
}

#pragma once
// A recording device installed as the graphics device for a test, with the
// renderer code and capabilities the test asks for.
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/LoggingGfxDevice.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class ShaderTestDevice : public LoggingGfxDevice
{
public:
    explicit ShaderTestDevice(int renderer = kGfxRendererNull, int contextLevel = 2)
    {
        m_Renderer = renderer;
        GetGfxDeviceCaps() = GfxDeviceCaps();
        GetGfxDeviceCaps().contextLevel = contextLevel;
        GetGfxDeviceCaps().hasSeparateAlphaBlend = true;
        SetGfxDevice(this);
        SetRealGfxDevice(this);
        InitializeGlobalPassContext();
    }
    ~ShaderTestDevice() override
    {
        Shader::CleanupShaderLab();
        Shader::SetBuiltinShaderLookup(nullptr);
        CleanupGlobalPassContext();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        GetGfxDeviceCaps() = GfxDeviceCaps();
    }
};

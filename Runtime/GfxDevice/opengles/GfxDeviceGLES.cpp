#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <typeinfo>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Utilities/BootOptions.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/ComputeGLES.h"
#include "Runtime/GfxDevice/opengles/CopyProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/TextureStorageGLES.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
    GfxDeviceGLESHooks s_Hooks;

    const char* const kLevelNames[13] = {" <OpenGL ES 2.0>", " <OpenGL ES 3.0>", " <OpenGL ES 3.1>", " <OpenGL ES 3.1 AEP>", " <OpenGL 2.1 (deprecated)>",
                                         " <OpenGL 3.2>",    " <OpenGL 3.3>",    " <OpenGL 4.0>",    " <OpenGL 4.1>",        " <OpenGL 4.2>",
                                         " <OpenGL 4.3>",    " <OpenGL 4.4>",    " <OpenGL 4.5>"};
    const char* const kLevelNamesClamped[13] = {
        " <OpenGL ES 2.0 (no extensions)>", " <OpenGL ES 3.0 (no extensions)>", " <OpenGL ES 3.1 (no extensions)>",
        " <OpenGL ES 3.1 AEP (no extensions)>", " <OpenGL 2.1 (deprecated)>", " <OpenGL 3.2 (no extensions)>",
        " <OpenGL 3.3 (no extensions)>",    " <OpenGL 4.0 (no extensions)>",    " <OpenGL 4.1 (no extensions)>",
        " <OpenGL 4.2 (no extensions)>",    " <OpenGL 4.3 (no extensions)>",    " <OpenGL 4.4 (no extensions)>",
        " <OpenGL 4.5 (no extensions)>"};

    bool IsESLevel(int level) { return level >= 1 && level <= 4; }

    void NotifyDeviceEvent(int renderer, int event)
    {
        if (s_Hooks.notifyDeviceEvent)
            s_Hooks.notifyDeviceEvent(renderer, event);
        else
            NotifyPluginsGraphicsDeviceEvent(nullptr, renderer, event);
    }

    template <class Map, class Key>
    auto* Intern(Map& map, const Key& key)
    {
        auto it = map.find(key);
        if (it == map.end())
        {
            auto object = std::make_unique<typename Map::mapped_type::element_type>();
            object->source = key;
            it = map.emplace(key, std::move(object)).first;
        }
        return it->second.get();
    }
}

GfxDeviceGLESHooks& GetGfxDeviceGLESHooks() { return s_Hooks; }

const char* GetContextLevelName(int level, bool forceClamped)
{
    if (level < 1 || level > 13)
        return " <OpenGL>";
    return forceClamped ? kLevelNamesClamped[level - 1] : kLevelNames[level - 1];
}

int RendererFromContextLevel(int level, int previous)
{
    if (level == 1)
        return kGfxRendererOpenGLES20;
    if (level >= 2 && level <= 4)
        return kGfxRendererOpenGLES3x;
    if (level >= 6 && level <= 13)
        return kGfxRendererOpenGLCore;
    return previous;
}

GfxDevice* CreateGfxDeviceGLES(int renderer)
{
    int level = renderer == kGfxRendererOpenGLCore ? 13 : renderer == kGfxRendererOpenGLES3x ? 4 : renderer == kGfxRendererOpenGLES20 ? 1 : 0;
    if (level == 4)
    {
        const int api = GetGfxDeviceHooks().selectedRenderingAPI ? GetGfxDeviceHooks().selectedRenderingAPI() : 0;
        if (api >= 2 && api <= 5)
            level = api - 1;
    }
    GfxDeviceGLES* device = new GfxDeviceGLES();
    if (!device->Init(level))
    {
        delete device;
        return nullptr;
    }
    return device;
}

// ---------------------------------------------------------------- creation

GfxDeviceGLES::GfxDeviceGLES()
    : m_State(m_GL), m_Compute(std::make_unique<ComputeStateGLES>(m_State)), m_Skinning(std::make_unique<TransformFeedbackSkinningGLES>(m_State))
{
    m_BackColor.colorSurface = true;
    m_BackColor.backBuffer = true;
    m_BackDepth.backBuffer = true;
    m_Targets = m_CurrentTargets = BackBufferSetup();
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    if (s_Hooks.makeMainContextCurrent)
        s_Hooks.makeMainContextCurrent(GetContextLevel() == 1 ? 2 : 3);
    NotifyDeviceEvent(m_Renderer, kGfxDeviceEventShutdown);
    // The immediate-mode buffers and the default streams are this device's buffers: they go while it can delete them.
    ReleaseSharedResources();
    ReleaseDynamicVBO();
    m_CopyProgram.reset();
    ReleaseComputeResources();
    m_Skinning->Clear();
    BufferManagerGLES::Destroy();
    for (auto& entry : m_Textures)
        if (entry.second.owned)
            m_State.DeleteTexture(entry.second.name);
    // The master context is current again (the shell's hook): its framebuffers are the ones that can go.
    if (m_CurrentContext && m_MasterContext && m_CurrentContext != m_MasterContext && s_Hooks.makeMainContextCurrent)
        m_Framebuffers = std::move(m_MasterContext->framebuffers);
    for (auto& entry : m_Framebuffers)
        m_State.DeleteFramebuffer(entry.second, m_BackBufferFramebuffer);
    if (GetCurrentGLInterface() == &m_GL)
        SetCurrentGLInterface(nullptr);
}

bool GfxDeviceGLES::Init(int level)
{
    GetGfxDeviceCaps().contextLevel = level;
    if (s_Hooks.makeMainContextCurrent)
        s_Hooks.makeMainContextCurrent(level == 1 ? 2 : 3);
    m_Renderer = RendererFromContextLevel(level, m_Renderer);
    m_GL.Init(level);   // detection may lower the level
    level = m_GL.GetContextLevel();
    m_Renderer = RendererFromContextLevel(level, m_Renderer);
    GetGfxDeviceCaps().contextLevel = level;

    SyncBackBuffer();
    m_State.ResetState(m_BackBufferFramebuffer);
    m_PendingFramebuffer = m_BoundFramebuffer = m_BackBufferFramebuffer;
    BufferManagerGLES::Get().SetStateCache(&m_State);
    m_Compute->barriers.Reset();
    m_SkinningLimits.maxVertexUniformComponents = level == 1 ? m_GL.GetInteger(GL_MAX_VERTEX_UNIFORM_VECTORS) * 4 : m_GL.GetInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS);
    m_SkinningLimits.hasUniformBuffers = level != 1 && m_GL.Entry(kGL_glBindBufferBase) != nullptr;
    m_SkinningLimits.maxUniformBlockSize = m_SkinningLimits.hasUniformBuffers ? m_GL.GetInteger(GL_MAX_UNIFORM_BLOCK_SIZE) : 0;
    m_SkinningLimits.maxTextureSize = m_GL.GetInteger(GL_MAX_TEXTURE_SIZE);
    m_GL.InsertDebugMessage("OPENGL LOG: GfxDeviceGLES::Init - CreateMasterGraphicsContext\n");

    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    const int handle = s_Hooks.contextHandle ? static_cast<int>(s_Hooks.contextHandle()) : 0;
    PrintConsole("OPENGL LOG: Creating OpenGL%s%d.%d graphics device ; Context level %s ; Context handle %d\n", IsESLevel(level) ? " ES " : " ",
                 caps.glMajorVersion, caps.glMinorVersion, GetContextLevelName(level, HasCommandLineOption("force-clamped")), handle);

    GetGpuProgramFactories().createGLSL = &CreateGlslGpuProgramGLES;
    ApplyDefaultStates();
    RestoreContextState(1);   // the master context's record, with the defaults applied
    m_GlobalDepthBias = m_GlobalSlopeDepthBias = 0.0f;
    NotifyDeviceEvent(m_Renderer, kGfxDeviceEventInitialize);
    return true;
}

void GfxDeviceGLES::ApplyDefaultStates()
{
    GfxDepthState depth;
    depth.depthFunc = 0;   // off, no writes
    depth.depthWrite = false;
    m_DefaultDepth = CreateDepthState(depth);
    m_DefaultBlend = CreateBlendState(GfxBlendState());
    m_DefaultStencil = CreateStencilState(GfxStencilState());
    m_DefaultRaster = CreateRasterState(GfxRasterState());
}

void GfxDeviceGLES::SyncBackBuffer()
{
    uint32_t framebuffer = 0;
    int width = 0, height = 0;
    if (s_Hooks.backBuffer && s_Hooks.backBuffer(&framebuffer, &width, &height))
    {
        m_BackBufferFramebuffer = framebuffer;
        m_BackBufferWidth = width;
        m_BackBufferHeight = height;
    }
    m_BackColor.width = m_BackDepth.width = m_BackBufferWidth;
    m_BackColor.height = m_BackDepth.height = m_BackBufferHeight;
    m_BackColor.framebuffer = m_BackDepth.framebuffer = m_BackBufferFramebuffer;
    m_BackBufferColor = &m_BackColor;
    m_BackBufferDepth = &m_BackDepth;
}

void GfxDeviceGLES::InvalidateState()
{
    GfxThreadableDevice::InvalidateState();
    m_MatrixDirty = kWorldDirty | kViewDirty | kProjectionDirty;
    m_AppliedMatricesKnown = false;
    m_State.ResetState(m_BackBufferFramebuffer);
    // GL now has the back buffer bound: the pending targets bind again before the next use.
    ForgetBoundTargets();
    ForgetSamplerKinds();
    // GL now holds the reset values; the defaults below are applied against them.
    m_CurrentBlend = nullptr;
    m_CurrentDepth = nullptr;
    m_CurrentStencil = nullptr;
    m_CurrentRaster = nullptr;
    SetBlendState(m_DefaultBlend);
    SetDepthState(m_DefaultDepth);
    SetStencilState(m_DefaultStencil, 0);
    SetRasterState(m_DefaultRaster);
    m_ScissorEnabled = false;
    m_Viewport = RectInt();
    m_CurrentProgram = nullptr;
    m_CurrentParams = nullptr;
    m_GL.Fn<void(GL_APIENTRY*)(GLenum)>(kGL_glFrontFace)(m_UserBackfaceMode == m_InvertWinding ? GL_CW : GL_CCW);
}

// ---------------------------------------------------------------- state objects

DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& s) { return Intern(m_BlendStates, s); }
DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& s) { return Intern(m_DepthStates, s); }
DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& s) { return Intern(m_StencilStates, s); }
DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& s) { return Intern(m_RasterStates, s); }

void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state)
{
    if (!state)
        state = m_DefaultBlend;
    if (state->source.renderTargetWriteMask == 0)
    {
        // No colour writes: the state with mask 0 and no blending, so nothing is read either.
        GfxBlendState none;
        none.renderTargetWriteMask = 0;
        state = CreateBlendState(none);
    }
    if (state == m_CurrentBlend)
        return;
    const GfxBlendState& n = state->source;
    const GfxBlendState* o = m_CurrentBlend ? &m_CurrentBlend->source : nullptr;
    // GL state after a reset: all channels, no blending, add.
    static const GfxBlendState kReset;
    if (!o)
        o = &kReset;
    if (n.renderTargetWriteMask != o->renderTargetWriteMask || !m_CurrentBlend)
    {
        const int m = n.renderTargetWriteMask;
        m_GL.Fn<void(GL_APIENTRY*)(GLboolean, GLboolean, GLboolean, GLboolean)>(kGL_glColorMask)((m >> 3) & 1, (m >> 2) & 1, (m >> 1) & 1, m & 1);
    }
    auto blending = [](const GfxBlendState& s) {
        return !(s.srcBlend == 1 && s.dstBlend == 0 && s.srcBlendAlpha == 1 && s.dstBlendAlpha == 0 && s.blendOp == 0 && s.blendOpAlpha == 0);
    };
    const bool wasBlending = m_CurrentBlend && blending(*o);
    if (blending(n))
    {
        const GLBlendStateGLES g = TranslateBlendState(n);
        if (!wasBlending)
            m_State.Enable(kGLCapBlend);
        if (!wasBlending || n.srcBlend != o->srcBlend || n.dstBlend != o->dstBlend || n.srcBlendAlpha != o->srcBlendAlpha ||
            n.dstBlendAlpha != o->dstBlendAlpha)
            m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLenum, GLenum)>(kGL_glBlendFuncSeparate)(g.srcColor, g.dstColor, g.srcAlpha, g.dstAlpha);
        if (!wasBlending || n.blendOp != o->blendOp || n.blendOpAlpha != o->blendOpAlpha)
        {
            const GfxDeviceCaps& caps = GetGfxDeviceCaps();
            if (g.equationKind & 2)
            {
                if (caps.hasAdvancedBlend)
                    m_GL.Fn<void(GL_APIENTRY*)(GLenum)>(kGL_glBlendEquation)(g.colorOp);
            }
            else if (!(g.equationKind & 1) || caps.hasBlendMinMax)
                m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLenum)>(kGL_glBlendEquationSeparate)(g.colorOp, g.alphaOp);
        }
    }
    else if (wasBlending || !m_CurrentBlend)
        m_State.Disable(kGLCapBlend);
    if (n.alphaToMask)
        m_State.Enable(kGLCapAlphaToCoverage);
    else
        m_State.Disable(kGLCapAlphaToCoverage);
    m_CurrentBlend = state;
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    if (!state)
        state = m_DefaultDepth;
    if (state == m_CurrentDepth)
        return;
    const GfxDepthState& n = state->source;
    const bool known = m_CurrentDepth != nullptr;
    const GfxDepthState o = known ? m_CurrentDepth->source : GfxDepthState{};
    // Function 0 is "off": no test (GL_ALWAYS would still need the test for writes).
    if (n.depthFunc == 0)
        m_State.Disable(kGLCapDepthTest);
    else
    {
        m_State.Enable(kGLCapDepthTest);
        if (!known || n.depthFunc != o.depthFunc)
            m_GL.Fn<void(GL_APIENTRY*)(GLenum)>(kGL_glDepthFunc)(GLCompareFunction(n.depthFunc));
    }
    if (!known || n.depthWrite != o.depthWrite)
        m_GL.Fn<void(GL_APIENTRY*)(GLboolean)>(kGL_glDepthMask)(n.depthWrite ? GL_TRUE : GL_FALSE);
    m_CurrentDepth = state;
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (!state)
        state = m_DefaultStencil;
    m_CurrentStencil = state;
    m_StencilRef = stencilRef;
    m_State.SetStencilState(state, state->source, stencilRef);
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    if (!state)
        state = m_DefaultRaster;
    if (state == m_CurrentRaster)
        return;
    const GfxRasterState& n = state->source;
    const int cull = m_ForceCullMode >= 0 ? m_ForceCullMode : n.cullMode;
    m_State.SetCullMode(cull);
    const bool bias = n.depthBias != 0.0f || n.slopeScaledDepthBias != 0.0f || m_GlobalDepthBias != 0.0f || m_GlobalSlopeDepthBias != 0.0f;
    if (bias)
    {
        m_State.Enable(kGLCapPolygonOffsetFill);
        m_GL.Fn<void(GL_APIENTRY*)(GLfloat, GLfloat)>(kGL_glPolygonOffset)(n.slopeScaledDepthBias + m_GlobalSlopeDepthBias,
                                                                             n.depthBias + m_GlobalDepthBias);
    }
    else
        m_State.Disable(kGLCapPolygonOffsetFill);
    m_CurrentRaster = state;
}

void GfxDeviceGLES::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (!GetGfxDeviceCaps().canToggleSRGBWrite)
        return;
    if (enable)
        m_State.Enable(kGLCapFramebufferSRGB);
    else
        m_State.Disable(kGLCapFramebufferSRGB);
}

void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
{
    m_UserBackfaceMode = enable;
    m_GL.Fn<void(GL_APIENTRY*)(GLenum)>(kGL_glFrontFace)(m_UserBackfaceMode == m_InvertWinding ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::SetInvertWinding(bool invert)
{
    if (m_InvertWinding == invert)
        return;
    m_InvertWinding = invert;
    m_GL.Fn<void(GL_APIENTRY*)(GLenum)>(kGL_glFrontFace)(m_UserBackfaceMode == m_InvertWinding ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::SetForceCullMode(int cullMode)
{
    m_ForceCullMode = cullMode;
    const DeviceRasterState* current = m_CurrentRaster;
    m_CurrentRaster = nullptr;
    SetRasterState(current);
}

void GfxDeviceGLES::SetGlobalDepthBias(float bias, float slopeBias)
{
    if (bias == m_GlobalDepthBias && slopeBias == m_GlobalSlopeDepthBias)
        return;
    GfxThreadableDevice::SetGlobalDepthBias(bias, slopeBias);
    // The offset is part of the current raster state: apply it again with the new bias.
    const DeviceRasterState* current = m_CurrentRaster;
    m_CurrentRaster = nullptr;
    SetRasterState(current);
}

void GfxDeviceGLES::SetWireframe(bool) {}

// Rectangles reach GL when the targets they belong to are bound, and only when they change.
void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    m_Viewport = m_PendingViewport = rect;
    if (!m_TargetsDirty)
        ApplyViewport();
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    m_Scissor = m_PendingScissor = rect;
    m_ScissorEnabled = true;
    m_State.Enable(kGLCapScissorTest);
    if (!m_TargetsDirty)
        ApplyScissor();
}

void GfxDeviceGLES::DisableScissor()
{
    m_ScissorEnabled = false;
    m_State.Disable(kGLCapScissorTest);
}

// ---------------------------------------------------------------- clear

void GfxDeviceGLES::Clear(uint32_t flags, const ColorRGBAf& color, float depth, int stencil)
{
    GfxRenderSurfaceGLES* color0 = static_cast<GfxRenderSurfaceGLES*>(m_Targets.color[0]);
    GfxRenderSurfaceGLES* depthSurface = static_cast<GfxRenderSurfaceGLES*>(m_Targets.depth);
    // A clear of the whole target makes a clear on bind redundant.
    if (GetGfxDeviceCaps().clearOnBind && m_PendingValid && color0 && m_PendingViewport.x == 0 && m_PendingViewport.y == 0 &&
        m_PendingViewport.width == color0->width && m_PendingViewport.height == color0->height)
    {
        color0->loadAction = 0;
        if (depthSurface)
            depthSurface->loadAction = 0;
    }
    BindActiveFramebuffer();
    auto placeholder = [](const GfxRenderSurface* s) { return !s || (s->flags & kSurfaceNoPlatformObject) != 0; };
    if (placeholder(color0))
        flags &= ~uint32_t(kGfxClearColor);
    if (placeholder(depthSurface))
        flags &= ~uint32_t(kGfxClearDepth | kGfxClearStencil);
    else if (!depthSurface->backBuffer && depthSurface->internalFormat != GL_DEPTH24_STENCIL8 && depthSurface->internalFormat != GL_DEPTH32F_STENCIL8)
        flags &= ~uint32_t(kGfxClearStencil);
    ClearTargets(flags, color, depth, stencil);
}

void GfxDeviceGLES::ClearTargets(uint32_t flags, const ColorRGBAf& color, float depth, int stencil)
{
    GLbitfield mask = 0;
    if (flags & kGfxClearColor)
    {
        GfxBlendState all = m_CurrentBlend ? m_CurrentBlend->source : GfxBlendState();
        all.renderTargetWriteMask = 15;
        SetBlendState(CreateBlendState(all));
        mask |= GL_COLOR_BUFFER_BIT;
        if (GetGfxDeviceCaps().hasNVCoverageSample)
            mask |= 0x8000;   // GL_COVERAGE_BUFFER_BIT_NV
    }
    if (flags & kGfxClearDepth)
    {
        GfxDepthState writes = m_CurrentDepth ? m_CurrentDepth->source : GfxDepthState();
        writes.depthWrite = true;
        SetDepthState(CreateDepthState(writes));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & kGfxClearStencil)
    {
        GfxStencilState writes = m_CurrentStencil ? m_CurrentStencil->source : GfxStencilState();
        writes.writeMask = 255;
        SetStencilState(CreateStencilState(writes), m_StencilRef);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    const float c[4] = {color.r, color.g, color.b, color.a};
    m_State.Clear(mask, c, false, stencil, depth);
}

// ---------------------------------------------------------------- render targets

GfxRenderSurface* GfxDeviceGLES::AllocRenderSurface(bool colorSurface)
{
    GfxRenderSurfaceGLES* s = new GfxRenderSurfaceGLES();
    s->colorSurface = colorSurface;
    s->shareGroup = ++m_NextShareGroup;   // an alias's copy takes its source's group instead
    return s;
}

void GfxDeviceGLES::OnRenderSurfaceAliased(GfxRenderSurface* surface, TextureID previous)
{
    GfxRenderSurfaceGLES* s = static_cast<GfxRenderSurfaceGLES*>(surface);
    uint32_t& holders = m_SurfaceShares[s->shareGroup];
    holders = (holders ? holders : 1) + 1;
    // The alias's texture id names the same GL texture, through a record of its own.
    if (previous != 0 && s->textureID != 0 && s->textureID != previous)
        if (auto it = m_Textures.find(previous); it != m_Textures.end())
        {
            GLTextureGLES& alias = m_Textures[s->textureID];
            alias = it->second;
            alias.memoryBytes = 0;   // counted once, under the first id
        }
}

uint32_t GfxDeviceGLES::GetRenderSurfaceHolderCount(const GfxRenderSurface* surface) const
{
    const auto it = m_SurfaceShares.find(static_cast<const GfxRenderSurfaceGLES*>(surface)->shareGroup);
    return it == m_SurfaceShares.end() ? 1 : it->second;
}

void GfxDeviceGLES::DeallocRenderSurface(GfxRenderSurface* surface) { delete static_cast<GfxRenderSurfaceGLES*>(surface); }

bool GfxDeviceGLES::CreateColorRenderSurfacePlatform(GfxRenderSurface* surface, int colorFormat)
{
    GfxRenderSurfaceGLES* s = static_cast<GfxRenderSurfaceGLES*>(surface);
    if (s->flags & kSurfaceNoPlatformObject)
        return true;
    const int row = m_GL.Tables().FormatRowForRenderTexture(colorFormat, false);
    if (row < 0 || !GetGfxDeviceCaps().supportsRenderTextureFormat[colorFormat])
        return false;
    const FormatDescGLES& f = m_GL.Tables().FormatRow(row);
    s->internalFormat = f.internalFormat;
    GLuint headsetName = 0;
    const VREyeSurfaceHooks& eyeHooks = GetVREyeSurfaceHooks();
    if ((s->flags & kSurfaceVR) && eyeHooks.create)
    {
        bool engineCreates = true;
        eyeHooks.create(&headsetName, s, colorFormat, &engineCreates, 0);
        s->eyeSurface = true;
        if (engineCreates)
            headsetName = 0;
    }
    if (s->textureID != 0 && headsetName != 0)
    {
        // The headset's own texture: it has the storage already, one level.
        GLTextureGLES& t = m_Textures[s->textureID];
        t.name = headsetName;
        t.dim = kTexDim2D;
        t.width = s->width;
        t.height = s->height;
        t.depth = 1;
        t.formatRow = row;
        t.mipCount = 1;
        s->textureName = headsetName;
        s->headsetTexture = true;
        return true;
    }
    if (s->textureID != 0)
    {
        GLTextureGLES& t = m_Textures[s->textureID];
        if (!t.name)
            m_GL.Fn<void(GL_APIENTRY*)(GLsizei, GLuint*)>(kGL_glGenTextures)(1, &t.name);
        const TextureDimension dim = s->dim == kTexDimCUBE || s->dim == kTexDim3D || s->dim == kTexDim2DArray ? static_cast<TextureDimension>(s->dim)
                                                                                                              : kTexDim2D;
        const bool layered = dim == kTexDim3D || dim == kTexDim2DArray;
        t.dim = dim;
        t.width = s->width;
        t.height = s->height;
        t.depth = dim == kTexDimCUBE ? 6 : layered ? std::max(s->depth, 1) : 1;
        t.formatRow = row;
        // A surface asked for mips (flag 2) gets the whole chain, so every level can be rendered to.
        int levels = 1;
        if (s->flags & 2)
            for (int size = std::max(s->width, s->height); size > 1; size /= 2)
                ++levels;
        const GLenum target = m_GL.Tables().TextureTarget(dim);
        m_State.BindTextureToUnit(0, t.name, dim);
        t.mipCount = AllocateTextureStorage(m_GL, m_State, t.name, dim, row, levels, s->width, s->height, t.depth);
        levels = t.mipCount;
        m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLint)>(kGL_glTexParameteri)(target, GL_TEXTURE_MIN_FILTER, levels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLint)>(kGL_glTexParameteri)(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLint)>(kGL_glTexParameteri)(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLint)>(kGL_glTexParameteri)(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        s->textureName = t.name;
        return true;
    }
    AllocateRenderbuffer(s, f.internalFormat);
    return true;
}

void GfxDeviceGLES::AllocateRenderbuffer(GfxRenderSurfaceGLES* s, uint32_t internalFormat)
{
    // Samples beyond what the driver offers are clamped; one sample is plain storage.
    const bool msaa = GetGfxDeviceCaps().hasMSAARenderTargets && m_GL.Entry(kGL_glRenderbufferStorageMultisample);
    s->samples = msaa ? std::clamp(s->samples, 1, std::max(m_GL.GetInteger(GL_MAX_SAMPLES), 1)) : 1;
    m_GL.Fn<void(GL_APIENTRY*)(GLsizei, GLuint*)>(kGL_glGenRenderbuffers)(1, &s->renderbuffer);
    m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLuint)>(kGL_glBindRenderbuffer)(GL_RENDERBUFFER, s->renderbuffer);
    if (s->samples > 1)
        m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLsizei, GLenum, GLsizei, GLsizei)>(kGL_glRenderbufferStorageMultisample)(GL_RENDERBUFFER, s->samples,
                                                                                                                  internalFormat, s->width, s->height);
    else
        m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLsizei, GLsizei)>(kGL_glRenderbufferStorage)(GL_RENDERBUFFER, internalFormat, s->width, s->height);
    m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLuint)>(kGL_glBindRenderbuffer)(GL_RENDERBUFFER, 0);
}

bool GfxDeviceGLES::CreateDepthRenderSurfacePlatform(GfxRenderSurface* surface, int depthFormat)
{
    GfxRenderSurfaceGLES* s = static_cast<GfxRenderSurfaceGLES*>(surface);
    if (depthFormat == 0 || (s->flags & kSurfaceNoPlatformObject))
        return true;
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    const int row = m_GL.Tables().DepthFormatRow(depthFormat);
    // A depth surface with a texture of its own (depth and shadow-map render textures) is sampled later: it gets a depth texture.
    if (s->textureID != 0 && caps.hasDepthTextures && row > 0 && s->samples < 2 && (s->dim == kTexDim2D || s->dim == kTexDimNone))
    {
        const FormatDescGLES& f = m_GL.Tables().FormatRow(row);
        s->internalFormat = f.internalFormat;
        s->samples = 1;
        GLTextureGLES& t = m_Textures[s->textureID];
        if (!t.name)
            m_GL.Fn<void(GL_APIENTRY*)(GLsizei, GLuint*)>(kGL_glGenTextures)(1, &t.name);
        t.dim = kTexDim2D;
        t.width = s->width;
        t.height = s->height;
        t.depth = 1;
        t.formatRow = row;
        m_State.BindTextureToUnit(0, t.name, kTexDim2D);
        BindSamplerKind(0, 4);
        t.mipCount = AllocateTextureStorage(m_GL, m_State, t.name, kTexDim2D, row, 1, s->width, s->height, 1);
        auto param = m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLint)>(kGL_glTexParameteri);
        param(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        param(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        param(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        param(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if ((s->flags & kSurfaceShadowMap) && caps.hasShadowSamplers)
        {
            param(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            param(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        s->textureName = t.name;
        return true;
    }
    s->internalFormat = caps.hasPackedDepthStencil || GetContextLevel() >= 2 ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16;
    AllocateRenderbuffer(s, s->internalFormat);
    return true;
}

void GfxDeviceGLES::DestroyRenderSurfacePlatform(GfxRenderSurface* surface)
{
    GfxRenderSurfaceGLES* s = static_cast<GfxRenderSurfaceGLES*>(surface);
    // The GL objects go with the last of the surface and its aliases; an earlier one takes only
    // its own texture record with it.
    bool lastHolder = true;
    if (auto share = m_SurfaceShares.find(s->shareGroup); share != m_SurfaceShares.end())
    {
        lastHolder = false;
        if (--share->second <= 1)
            m_SurfaceShares.erase(share);
    }
    ForgetFramebuffersOf(s, lastHolder);
    // The headset knows the surface it was handed (not its aliases) by its record.
    if (s->eyeSurface)
        if (const VREyeSurfaceHooks& eyeHooks = GetVREyeSurfaceHooks(); eyeHooks.destroy)
            eyeHooks.destroy(s);
    // Depth surfaces own a texture only when they made one (textureName).
    const bool hasTexture = s->textureID != 0 && (s->colorSurface || s->textureName);
    if (!lastHolder || s->headsetTexture)
    {
        if (hasTexture)
            m_Textures.erase(s->textureID);
        if (lastHolder && s->renderbuffer)
            m_GL.Fn<void(GL_APIENTRY*)(GLsizei, const GLuint*)>(kGL_glDeleteRenderbuffers)(1, &s->renderbuffer);
    }
    else
    {
        if (s->renderbuffer)
            m_GL.Fn<void(GL_APIENTRY*)(GLsizei, const GLuint*)>(kGL_glDeleteRenderbuffers)(1, &s->renderbuffer);
        if (hasTexture)
        {
            auto it = m_Textures.find(s->textureID);
            if (it != m_Textures.end())
            {
                m_State.DeleteTexture(it->second.name);
                m_Textures.erase(it);
            }
        }
    }
    s->renderbuffer = 0;
    s->textureName = 0;
}

// ---------------------------------------------------------------- textures

GLTextureGLES* GfxDeviceGLES::FindTexture(TextureID texture) const
{
    auto it = m_Textures.find(texture);
    return it == m_Textures.end() ? nullptr : const_cast<GLTextureGLES*>(&it->second);
}

void GfxDeviceGLES::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dim)
{
    GfxDevice::RegisterNativeTexture(texture, nativeTexture, dim);
    auto it = m_Textures.find(texture);
    if (it != m_Textures.end() && it->second.owned)
        return;   // the device's own texture under this ID stays
    GLTextureGLES& t = m_Textures[texture];
    t.name = static_cast<uint32_t>(nativeTexture);
    t.dim = dim;
    t.owned = false;
}

void GfxDeviceGLES::UnregisterNativeTexture(TextureID texture)
{
    GfxDevice::UnregisterNativeTexture(texture);
    auto it = m_Textures.find(texture);
    if (it != m_Textures.end() && !it->second.owned)
        m_Textures.erase(it);
}

bool GfxDeviceGLES::DeleteNativeTexture(intptr_t nativeTexture)
{
    uint32_t name = static_cast<uint32_t>(nativeTexture);
    if (name == 0)
        return true;
    // Records that name it for its owner go with it: GL may give the name to a new texture.
    for (auto it = m_Textures.begin(); it != m_Textures.end();)
        it = !it->second.owned && it->second.name == name ? m_Textures.erase(it) : std::next(it);
    m_State.DeleteTexture(name);
    return true;
}

bool GfxDeviceGLES::BlitToNativeFramebuffer(TextureID texture, uint32_t framebuffer, int width, int height)
{
    const GLTextureGLES* t = FindTexture(texture);
    if (!t || !t->name || width <= 0 || height <= 0)
        return false;
    CopyProgramGLES* copy = GetCopyProgram();
    if (!copy)
        return false;
    // The shell binds its framebuffers behind the state cache: bind and restore for real.
    const GLenum target = m_GL.Tables().FramebufferTarget(0);
    GLint previous = 0;
    m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLint*)>(kGL_glGetIntegerv)(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    auto bind = m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLuint)>(kGL_glBindFramebuffer);
    bind(target, framebuffer);
    if (m_ScissorEnabled)
        m_State.Disable(kGLCapScissorTest);
    m_GL.Fn<void(GL_APIENTRY*)(GLint, GLint, GLsizei, GLsizei)>(kGL_glViewport)(0, 0, width, height);
    m_AppliedViewportKnown = false;
    copy->DrawWhole(*this, texture);
    if (m_ScissorEnabled)
        m_State.Enable(kGLCapScissorTest);
    ApplyViewport();
    bind(target, static_cast<GLuint>(previous));
    return true;
}

intptr_t GfxDeviceGLES::GetNativeTexturePointer(TextureID texture)
{
    const GLTextureGLES* t = FindTexture(texture);
    return t ? static_cast<intptr_t>(t->name) : 0;
}

void GfxDeviceGLES::SetTextures(ShaderStage, int count, const GfxTextureParam* textures)
{
    for (int i = 0; i < count; ++i)
    {
        const GLTextureGLES* t = FindTexture(textures[i].textureID);
        m_State.BindTextureToUnit(textures[i].unit, t ? t->name : 0, t ? t->dim : kTexDim2D);
        BindSamplerKind(textures[i].unit, 4);
    }
}

bool GfxDeviceGLES::CheckCopy(TextureID source, TextureID destination, GLTextureGLES*& src, GLTextureGLES*& dst)
{
    src = FindTexture(source);
    dst = FindTexture(destination);
    if (!src || !src->name)
    {
        ErrorString("Graphics.CopyTexture could not find source GL texture object. Maybe it is a RenderTexture that is not created yet?");
        return false;
    }
    if (!dst || !dst->name)
    {
        ErrorString("Graphics.CopyTexture could not find destination GL texture object. Maybe it is a RenderTexture that is not created yet?");
        return false;
    }
    const FormatDescGLES& a = m_GL.Tables().FormatRow(std::max(src->formatRow, 0));
    const FormatDescGLES& b = m_GL.Tables().FormatRow(std::max(dst->formatRow, 0));
    if (a.bytes != b.bytes)
    {
        char message[256];
        std::snprintf(message, sizeof(message),
                      "Graphics.CopyTexture can only copy between same texture format groups (OpenGL internal formats: src=%i, blockSize=%i ; dst=%i, "
                      "blockSize=%i)",
                      static_cast<int>(a.internalFormat), static_cast<int>(a.bytes), static_cast<int>(b.internalFormat), static_cast<int>(b.bytes));
        ErrorString(message);
        return false;
    }
    // The entry resolves on every ES 3 driver; only the version or extension that brings it makes it callable.
    return GetGfxDeviceCaps().hasCopyImage && m_GL.Entry(kGL_glCopyImageSubData) != nullptr;
}

void GfxDeviceGLES::CopyTexture(TextureID source, TextureID destination)
{
    GLTextureGLES *src = nullptr, *dst = nullptr;
    if (!CheckCopy(source, destination, src, dst))
        return;
    auto copy = m_GL.Fn<void(GL_APIENTRY*)(GLuint, GLenum, GLint, GLint, GLint, GLint, GLuint, GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei,
                                           GLsizei)>(kGL_glCopyImageSubData);
    const GLenum srcTarget = m_GL.Tables().TextureTarget(src->dim), dstTarget = m_GL.Tables().TextureTarget(dst->dim);
    int w = std::min(src->width, dst->width), h = std::min(src->height, dst->height);
    const int depth = src->dim == kTexDim3D ? src->depth : src->dim == kTexDimCUBE ? 6 : 1;
    for (int mip = 0; mip < std::min(src->mipCount, dst->mipCount); ++mip)
    {
        copy(src->name, srcTarget, mip, 0, 0, 0, dst->name, dstTarget, mip, 0, 0, 0, w, h, depth);
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
}

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    auto it = m_Textures.find(texture);
    if (it == m_Textures.end())
        return;
    if (it->second.owned)
        m_State.DeleteTexture(it->second.name);
    AddTextureMemory(-it->second.memoryBytes);
    m_Textures.erase(it);
}

// ---------------------------------------------------------------- shaders (programs come with the GLSL back end)

namespace
{
    // A renderer's or draw's own property sheet, answering only what it holds.
    class OwnSheetValues : public ShaderPropertyLookup
    {
    public:
        explicit OwnSheetValues(const ShaderPropertySheet& sheet) : m_Sheet(sheet) {}
        Value FindValue(int kind, int32_t name) const override
        {
            Value v;
            const int i = m_Sheet.FindPropertyIndex(name, kind);
            if (i < 0)
                return v;
            const int n = ShaderPropertySheet::ArraySizeOf(m_Sheet.DescriptorAt(i));
            v.data = m_Sheet.ValueData() + ShaderPropertySheet::OffsetOf(m_Sheet.DescriptorAt(i));
            v.count = n ? n : 1;
            v.source = kPropertyFromSheet;
            v.sourceIndex = i;
            return v;
        }
        Texture FindTexture(int32_t name, int) const override
        {
            Texture t;
            const int i = m_Sheet.FindPropertyIndex(name, ShaderPropertySheet::kTexture);
            if (i < 0)
                return t;
            t.textureID = m_Sheet.TextureAt(i)->binding.textureID;
            t.source = kPropertyFromSheet;
            t.sourceIndex = i;
            return t;
        }
        Value FindBuffer(int32_t name) const override
        {
            Value v;
            const int i = m_Sheet.FindPropertyIndex(name, ShaderPropertySheet::kBuffer);
            if (i < 0)
                return v;
            v.data = m_Sheet.ValueData() + ShaderPropertySheet::OffsetOf(m_Sheet.DescriptorAt(i));
            v.count = 1;
            v.source = kPropertyFromSheet;
            v.sourceIndex = i;
            return v;
        }

    private:
        const ShaderPropertySheet& m_Sheet;
    };
}

// The sheet's values overwrite those the current program was set up with, for the draws
// that follow; the program's other values and textures stay as its pass left them.
void GfxDeviceGLES::ApplyShaderProperties(const ShaderPropertySheet& sheet)
{
    if (sheet.Count() == 0 || !m_CurrentProgram || !m_CurrentParams)
        return;
    m_SheetValues.clear();
    m_CurrentParams->PrepareBlockValues(OwnSheetValues(sheet), m_SheetValues);
    const uint8_t* position = m_CurrentProgram->ApplyParameters(*m_CurrentParams, m_SheetValues.data());
    if (position)
        ApplyTextureBindings(position, *this, kShaderStageFragment);
}
void GfxDeviceGLES::SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* params, const uint8_t* const* paramsBuffer)
{
    // The class is final: comparing the dynamic type is the cast's answer without its hierarchy walk.
    GpuProgram* given = programs ? programs[kShaderStageVertex] : nullptr;
    GlslGpuProgramGLES* program = given && typeid(*given) == typeid(GlslGpuProgramGLES) ? static_cast<GlslGpuProgramGLES*>(given) : nullptr;
    const GpuProgramParameters* p = params ? params[kShaderStageVertex] : nullptr;
    if (!program || !program->IsSupported() || !program->Program() || !p)
    {
        m_CurrentProgram = nullptr;
        m_CurrentParams = nullptr;
        m_State.UseProgram(0);
        return;
    }
    if (program != m_CurrentProgram)
        m_ProgramChanged = true;
    m_CurrentProgram = program;
    m_CurrentParams = p;
    const uint8_t* position = program->ApplyParameters(*p, paramsBuffer ? paramsBuffer[kShaderStageVertex] : nullptr);
    if (position)
        ApplyTextureBindings(position, *this, kShaderStageFragment);
}

bool GfxDeviceGLES::IsShaderActive(ShaderStage stage) const
{
    return (stage == kShaderStageVertex || stage == kShaderStageFragment) && m_CurrentProgram != nullptr;
}

void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
{
    if (program == m_CurrentProgram)
    {
        m_CurrentProgram = nullptr;
        m_CurrentParams = nullptr;
    }
    delete program;
}

void GfxDeviceGLES::BeforeDrawCall()
{
    BindActiveFramebuffer();
    m_Compute->barriers.IssuePending();
    m_ConstantBuffers.UploadDirty();
    m_ConstantBuffers.MarkBoundUsed();
    if (!m_CurrentProgram || !m_CurrentParams)
        return;
    // The base's dirty bits belong to its world-view cache (a read clears them): the program's
    // matrices are compared with what it was last given instead.
    const Matrix4x4f& view = m_BuiltinValues.matrices[kMatView];
    const Matrix4x4f& projection = m_BuiltinValues.matrices[kMatProjection];
    auto same = [](const Matrix4x4f& a, const Matrix4x4f& b) { return std::memcmp(a.GetPtr(), b.GetPtr(), sizeof(float) * 16) == 0; };
    if (!m_ProgramChanged && m_AppliedMatricesKnown && same(m_AppliedWorld, m_WorldMatrix) && same(m_AppliedView, view) &&
        same(m_AppliedProjection, projection))
        return;
    m_AppliedWorld = m_WorldMatrix;
    m_AppliedView = view;
    m_AppliedProjection = projection;
    m_AppliedMatricesKnown = true;
    // Only the matrices the program reads are made (a draw usually binds the MVP alone).
    const BuiltinMatrixBinding* bindings = m_CurrentParams->builtinMatrices;
    auto bound = [&](int i) { return bindings[i].index >= 0 && bindings[i].constantBuffer == 0; };
    auto upload = [&](int i, const Matrix4x4f& m) {
        if (bindings[i].columnArray)
            m_GL.Fn<void(GL_APIENTRY*)(GLint, GLsizei, const GLfloat*)>(kGL_glUniform4fv)(bindings[i].index, 4, m.GetPtr());
        else
            m_GL.Fn<void(GL_APIENTRY*)(GLint, GLsizei, GLboolean, const GLfloat*)>(kGL_glUniformMatrix4fv)(bindings[i].index, 1, GL_FALSE, m.GetPtr());
    };
    const bool mvp = bound(kObjMatrixMVP), mv = bound(kObjMatrixMV), transposeMV = bound(kObjMatrixTransposeMV),
               inverseTransposeMV = bound(kObjMatrixInvTransposeMV);
    Matrix4x4f worldView;
    if (mvp || mv || transposeMV || inverseTransposeMV)
        worldView = view * m_WorldMatrix;
    if (mvp)
        upload(kObjMatrixMVP, projection * worldView);
    if (mv)
        upload(kObjMatrixMV, worldView);
    if (bound(kObjMatrixObjectToWorld))
        upload(kObjMatrixObjectToWorld, m_WorldMatrix);
    if (bound(kObjMatrixWorldToObject))
    {
        Matrix4x4f worldToObject;
        m_WorldMatrix.InvertAffine(worldToObject);
        upload(kObjMatrixWorldToObject, worldToObject);
    }
    if (transposeMV)
    {
        Matrix4x4f transposed = worldView;
        transposed.Transpose();
        upload(kObjMatrixTransposeMV, transposed);
    }
    if (inverseTransposeMV)
    {
        Matrix4x4f inverse;
        worldView.InvertAffine(inverse);
        upload(kObjMatrixInvTransposeMV, inverse.Transpose());
    }
    m_ProgramChanged = false;
}
void GfxDeviceGLES::DestroyGpuProgramParameters(GpuProgramParameters* params) { delete params; }

// ---------------------------------------------------------------- frame

void GfxDeviceGLES::BeginFrame()
{
    m_InsideFrame = true;
    SyncBackBuffer();
    // The back buffer's old contents are not needed: cleared when it is first bound.
    SetRenderTargetsPreset(0, true);
}

void GfxDeviceGLES::EndFrame()
{
    if (m_BoundFramebuffer == m_BackBufferFramebuffer && m_BackBufferFramebuffer == 0 && m_GL.Entry(kGL_glInvalidateFramebuffer))
    {
        // The default framebuffer's depth and stencil are not needed after the frame.
        const GLenum attachments[2] = {GL_DEPTH, GL_STENCIL};
        m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLsizei, const GLenum*)>(kGL_glInvalidateFramebuffer)(GL_FRAMEBUFFER, 2, attachments);
    }
    m_InsideFrame = false;
}

void GfxDeviceGLES::PresentBackBuffer()
{
    if (s_Hooks.present)
        s_Hooks.present();
    // The shell's present binds framebuffers of its own.
    m_State.InvalidateFramebuffers();
    ForgetBoundTargets();
    BufferManagerGLES::Get().AdvanceFrame();
}

void GfxDeviceGLES::UpdateConstantBuffer(int id, size_t size, const void* data)
{
    // Sizes come from shader files too: a buffer larger than any uniform block is not made, nor its copy allocated.
    if (size == 0 || !m_SkinningLimits.hasUniformBuffers || size > static_cast<size_t>(std::max(m_SkinningLimits.maxUniformBlockSize, 0)))
        return;
    m_ConstantBuffers.CreateOrUpdate(id, size, data);
}

void GfxDeviceGLES::ReleaseComputeResources()
{
    ReleaseSamplers();
    m_ConstantBuffers.Clear();
    while (!m_Compute->buffers.empty())
        DestroyComputeBuffer(m_Compute->buffers.begin()->first);
    for (auto& entry : m_Compute->constantBuffers)
        BufferManagerGLES::Get().ReleaseBuffer(entry.second);
    m_Compute->constantBuffers.clear();
    if (m_Compute->counterBuffer)
        BufferManagerGLES::Get().ReleaseBuffer(m_Compute->counterBuffer);
    m_Compute->counterBuffer = nullptr;
}

void GfxDeviceGLES::FlushCommands() { m_GL.Submit(0); }
void GfxDeviceGLES::FinishCommands()
{
    if (s_Hooks.finishCommands)
        s_Hooks.finishCommands();
    else
        m_GL.Submit(1);
}

void GfxDeviceGLES::AcquireThreadOwnership()
{
    if (s_Hooks.makeMainContextCurrent)
        s_Hooks.makeMainContextCurrent(GetContextLevel() == 1 ? 2 : 3);
}

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    m_GL.Submit(0);
    if (s_Hooks.releaseContext)
        s_Hooks.releaseContext();
}

void GfxDeviceGLES::BeginPluginRendering()
{
    BindActiveFramebuffer();
    m_GL.CheckErrors("OPENGL NATIVE PLUG-IN ERROR", "Runtime/GfxDevice/opengles/GfxDeviceGLES", __LINE__);
}

void GfxDeviceGLES::EndPluginRendering()
{
    m_GL.CheckErrors("OPENGL NATIVE PLUG-IN ERROR", "Runtime/GfxDevice/opengles/GfxDeviceGLES", __LINE__);
    InvalidateState();
}

bool GfxDeviceGLES::HandleInvalidState()
{
    if (s_Hooks.contextMustBeRecreated && s_Hooks.contextMustBeRecreated())
        RecreateDeviceState();
    InvalidateState();
    return true;
}

void GfxDeviceGLES::SetLineSmoothing(bool enabled)
{
    const int level = GetContextLevel();
    if (level < 6 || level > 13)
        return;
    const GLenum kLineSmooth = 0x0B20;   // GL_LINE_SMOOTH, absent from the ES headers
    m_GL.Fn<void(GL_APIENTRY*)(GLenum)>(enabled ? kGL_glEnable : kGL_glDisable)(kLineSmooth);
}

void GfxDeviceGLES::RecreateDeviceState()
{
    ReleaseDynamicVBO();
    m_Skinning->Clear();
    m_CopyProgram.reset();
    ReloadResources(7);
    InvalidateState();
}

// ---------------------------------------------------------------- readback

bool GfxDeviceGLES::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
    if (!rgba32 || width <= 0 || height <= 0)
        return false;
    BindActiveFramebuffer();
    const uint32_t previousDraw = m_State.GetFramebufferBinding(0), previousRead = m_State.GetFramebufferBinding(1);
    const uint32_t source = m_BoundFramebuffer;
    m_State.BindFramebuffer(1, source);
    uint32_t tempFramebuffer = 0, tempRenderbuffer = 0;
    if (SourceIsMultisampled(source))
    {
        // GL refuses to read samples: resolve into a single-sampled copy, or give no answer.
        if (!m_GL.Entry(kGL_glBlitFramebuffer))
        {
            m_State.BindFramebuffer(1, previousRead);
            return false;
        }
        const GfxRenderSurfaceGLES* s = static_cast<const GfxRenderSurfaceGLES*>(m_Targets.color[0] ? m_Targets.color[0] : &m_BackColor);
        tempFramebuffer = ResolveIntoTemporary(source, s->width, s->height, s->internalFormat ? s->internalFormat : GL_RGBA8, tempRenderbuffer);
    }
    m_GL.Fn<void(GL_APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>(kGL_glReadPixels)(x, y, width, height, GL_RGBA,
                                                                                                       GL_UNSIGNED_BYTE, rgba32);
    ReleaseTemporaryResolve(tempFramebuffer, tempRenderbuffer, previousRead, previousDraw);
    return true;
}



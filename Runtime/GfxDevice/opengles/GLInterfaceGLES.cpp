/*
 * Loads the driver's functions by name into one table and makes GL calls through it, with helpers
 * for extension queries, error reports, labels and integer reads. Init sets the order: the table
 * is filled, detection reads the driver through it and may lower the level, the translation tables
 * follow, then the bind-buffer workaround goes in and the formats are probed. HasExtension decides
 * which gated functions are taken and itself calls through slots loaded earlier in the same pass.
 * The current-interface pointer and the workaround's state are process-wide, not per object. A GL
 * context must be current during Init, or the driver's queries give nothing.
 */
#include "Runtime/GfxDevice/opengles/GLInterfaceGLES.h"

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>
#include <EGL/egl.h>
#include <dlfcn.h>

#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Utilities/BootOptions.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/opengles/GLCapsGLES.h"

namespace
{
    // Not owned. The interface's defaulted destructor does not clear it, so whoever destroys the
    // current interface must replace or clear this pointer.
    GLInterfaceGLES* s_Current = nullptr;

    struct Stage1Name
    {
        GLEntry entry;
        const char* name;
    };
    // GL_STAGE1 uses each name twice, as slot index and as the string to look up:
    // GL_STAGE1(glFlush) becomes {kGL_glFlush, "glFlush"}. A name listed there must also be in
    // GLEntryPoints.inc, or its index does not exist.
    const Stage1Name kStage1[] = {
#define GL_STAGE1(name) {kGL_##name, #name},
#include "Runtime/GfxDevice/opengles/GLStage1Names.inc"
#undef GL_STAGE1
    };

    // Levels 1 to 4 are ES and 6 to 13 desktop. Level 5 belongs to neither, so the debug loop in
    // LoadEntryPoints tries neither of its name sets for it.
    bool IsESLevel(int level) { return level >= 1 && level <= 4; }
    bool IsCoreLevel(int level) { return level >= 6 && level <= 13; }

    // Indexed by GLObjectKind, so the order must follow that enum exactly. A kind added there
    // needs a value at the same place in both arrays.
    const GLenum kObjectKinds[kGLObjectKindCount] = {GL_BUFFER,          GL_SHADER,          GL_PROGRAM, GL_VERTEX_ARRAY, GL_QUERY,
                                                     GL_PROGRAM_PIPELINE, GL_TRANSFORM_FEEDBACK, GL_SAMPLER, GL_TEXTURE,      GL_RENDERBUFFER,
                                                     GL_FRAMEBUFFER};
    // The EXT label extension names its kinds with its own enums.
    const GLenum kObjectKindsEXT[kGLObjectKindCount] = {GL_BUFFER_OBJECT_EXT, GL_SHADER_OBJECT_EXT, GL_PROGRAM_OBJECT_EXT, GL_VERTEX_ARRAY_OBJECT_EXT,
                                                        GL_QUERY_OBJECT_EXT,  GL_PROGRAM_PIPELINE_OBJECT_EXT, GL_TRANSFORM_FEEDBACK, GL_SAMPLER,
                                                        GL_TEXTURE,           GL_RENDERBUFFER, GL_FRAMEBUFFER};

    // The bind-buffer workaround: the driver's function and the array buffer last bound.
    PFNGLBINDBUFFERPROC s_DriverBindBuffer = nullptr;
    // 0 is the binding of a fresh context. Init sets it back to 0 when it installs the wrapper,
    // and binds made before that are not tracked.
    GLuint s_BoundArrayBuffer = 0;
    // Takes the place of glBindBuffer in the table when the capability asks for it. After an
    // index-buffer bind it binds the remembered array buffer again: array 7, then index 9, reaches
    // the driver as array 7, index 9, array 7. Its signature must stay that of glBindBuffer,
    // because callers reach it through the same slot.
    void GL_APIENTRY BindBufferRebindingArray(GLenum target, GLuint buffer)
    {
        s_DriverBindBuffer(target, buffer);
        if (target == GL_ARRAY_BUFFER)
            s_BoundArrayBuffer = buffer;
        else if (target == GL_ELEMENT_ARRAY_BUFFER)
            s_DriverBindBuffer(GL_ARRAY_BUFFER, s_BoundArrayBuffer);
    }

    // Returns string literals, so the caller frees nothing.
    const char* ErrorText(GLenum e)
    {
        switch (e)
        {
            case GL_INVALID_ENUM: return "GL_INVALID_ENUM: enum argument out of range";
            case GL_INVALID_VALUE: return "GL_INVALID_VALUE: Numeric argument out of range";
            case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION: Operation illegal in current state";
            case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW_KHR: OpenGL stack overflow";
            case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW_KHR: OpenGL stack underflow";
            case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY: Not enough memory left to execute command";
            case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION: Framebuffer is not complete or incompatible with command";
            default: return "Unknown error";
        }
    }
}

GLInterfaceGLES* GetCurrentGLInterface() { return s_Current; }
void SetCurrentGLInterface(GLInterfaceGLES* gl) { s_Current = gl; }

void* LookupGLSymbol(const char* name)
{
    // A null name gives a handle on the program itself and the libraries loaded with it. The
    // static is set on the first call, and the handle stays open for the life of the process.
    static void* image = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
    if (void* f = image ? dlsym(image, name) : nullptr)
        return f;
    // eglGetProcAddress may return a non-null pointer even for a function the context does not
    // support. A filled slot alone therefore proves little, and support has to be judged by level,
    // extension or capability as well.
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

// Clears the table so that Entry and Fn give null until something is loaded.
GLInterfaceGLES::GLInterfaceGLES() : m_Lookup(&LookupGLSymbol) { std::memset(m_Entries, 0, sizeof(m_Entries)); }

void* GLInterfaceGLES::Lookup(const char* name) const { return m_Lookup ? m_Lookup(name) : nullptr; }

// A failed lookup leaves the slot as it was, so several calls for one slot form a fallback chain:
// without replace the first name found wins, with replace the last one found does.
void GLInterfaceGLES::TryStore(GLEntry e, const char* name, bool replace)
{
    if (!replace && m_Entries[e])
        return;
    if (void* f = Lookup(name))
        m_Entries[e] = f;
}

void GLInterfaceGLES::Init(int contextLevel)
{
    // Made current before detection, so that code reached from there gets this object from
    // GetCurrentGLInterface.
    SetCurrentGLInterface(this);
    GetGfxDeviceCaps().contextLevel = contextLevel;
    LoadEntryPoints(contextLevel);
    // The level goes in by reference and may come back lower. The functions were loaded for the
    // level asked for, while m_ContextLevel, the translation tables and the format probe use the
    // level that comes back.
    DetectCapsGLES(*this, contextLevel);
    m_ContextLevel = contextLevel;
    GfxDeviceCaps& caps = GetGfxDeviceCaps();
    m_Tables.Fill(caps, contextLevel);
    // Has to follow detection, which settles the capability. The comparison keeps the wrapper from
    // being saved as the driver's own function, which would make it call itself without end.
    if (caps.rebindArrayBufferAfterIndexBuffer && m_Entries[kGL_glBindBuffer] != reinterpret_cast<void*>(&BindBufferRebindingArray))
    {
        s_DriverBindBuffer = reinterpret_cast<PFNGLBINDBUFFERPROC>(m_Entries[kGL_glBindBuffer]);
        // Without a driver function the slot stays null, so null tests on it keep their meaning.
        if (s_DriverBindBuffer)
            m_Entries[kGL_glBindBuffer] = reinterpret_cast<void*>(&BindBufferRebindingArray);
        s_BoundArrayBuffer = 0;
    }
    ProbeRenderTextureFormatsGLES(*this, contextLevel);
}

void GLInterfaceGLES::LoadEntryPoints(int level)
{
    // HasExtension chooses its way of asking by m_ContextLevel, so the level must be stored before
    // the gated names are tried.
    m_ContextLevel = level;
    // A second load (a re-created device) starts from an empty table too.
    std::memset(m_Entries, 0, sizeof(m_Entries));
    // 1. Unconditional entries, stored as found (null included).
    for (const Stage1Name& n : kStage1)
        m_Entries[n.entry] = Lookup(n.name);

    // 2. Vendor-suffixed alternatives.
    TryStore(kGL_glBufferStorage, "glBufferStorage");
    // Has an effect only when the unsuffixed name left the slot empty.
    TryStore(kGL_glBufferStorage, "glBufferStorageEXT");
    // The only call in this group that replaces: where the EXT function is found it takes the
    // slot, even if the unconditional pass has already filled it.
    TryStore(kGL_glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleEXT", true);
    TryStore(kGL_glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleEXT");
    TryStore(kGL_glRenderbufferStorageMultisampleIMG, "glRenderbufferStorageMultisampleIMG");
    TryStore(kGL_glFramebufferTexture2DMultisampleIMG, "glFramebufferTexture2DMultisampleIMG");
    TryStore(kGL_glRenderbufferStorageMultisampleAPPLE, "glRenderbufferStorageMultisampleAPPLE");
    TryStore(kGL_glResolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE");
    TryStore(kGL_glRenderbufferStorageMultisampleNV, "glRenderbufferStorageMultisampleNV");
    const GLEntry debug[7] = {kGL_glDebugMessageControl, kGL_glDebugMessageCallback, kGL_glDebugMessageInsert, kGL_glObjectLabel,
                              kGL_glGetObjectLabel,     kGL_glPushDebugGroup,       kGL_glPopDebugGroup};
    const char* const debugKHR[7] = {"glDebugMessageControlKHR", "glDebugMessageCallbackKHR", "glDebugMessageInsertKHR", "glObjectLabelKHR",
                                     "glGetObjectLabelKHR",      "glPushDebugGroupKHR",       "glPopDebugGroupKHR"};
    const char* const debugCore[7] = {"glDebugMessageControl", "glDebugMessageCallback", "glDebugMessageInsert", "glObjectLabel",
                                      "glGetObjectLabel",      "glPushDebugGroup",       "glPopDebugGroup"};
    // ES levels try the KHR names and desktop levels the plain ones, both into the same slots. The
    // ARB names after the loop then fill only what is still empty.
    for (int i = 0; i < 7; ++i)
    {
        if (IsESLevel(level))
            TryStore(debug[i], debugKHR[i]);
        if (IsCoreLevel(level))
            TryStore(debug[i], debugCore[i]);
    }
    TryStore(kGL_glDebugMessageControl, "glDebugMessageControlARB");
    TryStore(kGL_glDebugMessageCallback, "glDebugMessageCallbackARB");
    TryStore(kGL_glDebugMessageInsert, "glDebugMessageInsertARB");
    TryStore(kGL_glPushGroupMarkerEXT, "glPushGroupMarkerEXT");
    TryStore(kGL_glPopGroupMarkerEXT, "glPopGroupMarkerEXT");
    TryStore(kGL_glLabelObjectEXT, "glLabelObjectEXT");
    TryStore(kGL_glGetObjectLabelEXT, "glGetObjectLabelEXT");
    TryStore(kGL_glGenQueries, "glGenQueriesEXT");
    TryStore(kGL_glDeleteQueries, "glDeleteQueriesEXT");
    // The EXT names are tried before the NV ones further down, so a driver that has both keeps the
    // EXT function.
    TryStore(kGL_glQueryCounter, "glQueryCounterEXT");
    TryStore(kGL_glGetQueryObjectui64v, "glGetQueryObjectui64vEXT");
    TryStore(kGL_glQueryCounter, "glQueryCounterNV");
    TryStore(kGL_glGetQueryObjectui64v, "glGetQueryObjectui64vNV");

    // 3. Extension-gated names.
    struct Gated
    {
        const char* extension;
        const char* alternative;   // tried when the first extension is absent
        GLEntry entry;
        const char* name;
        const char* alternativeName;
    };
    // Each row fills a slot if its extension is reported. A suffixed function may share a slot
    // only if its parameters match the core one, as glDiscardFramebufferEXT matches
    // glInvalidateFramebuffer. Rows may repeat a slot, and then their order counts: for
    // glUnmapBuffer the last function found wins on level 1, while on other levels the first one
    // wins, and only if the slot was empty.
    const Gated gated[] = {
        {"GL_OES_texture_3D", nullptr, kGL_glTexImage3D, "glTexImage3DOES", nullptr},
        {"GL_OES_texture_3D", nullptr, kGL_glTexSubImage3D, "glTexSubImage3DOES", nullptr},
        {"GL_OES_vertex_array_object", nullptr, kGL_glBindVertexArray, "glBindVertexArrayOES", nullptr},
        {"GL_OES_vertex_array_object", nullptr, kGL_glDeleteVertexArrays, "glDeleteVertexArraysOES", nullptr},
        {"GL_OES_vertex_array_object", nullptr, kGL_glGenVertexArrays, "glGenVertexArraysOES", nullptr},
        {"GL_EXT_draw_buffers", "GL_NV_draw_buffers", kGL_glDrawBuffers, "glDrawBuffersEXT", "glDrawBuffersNV"},
        {"GL_NV_read_buffer", nullptr, kGL_glReadBuffer, "glReadBufferNV", nullptr},
        {"GL_NV_framebuffer_blit", nullptr, kGL_glBlitFramebuffer, "glBlitFramebufferNV", nullptr},
        {"GL_EXT_discard_framebuffer", nullptr, kGL_glInvalidateFramebuffer, "glDiscardFramebufferEXT", nullptr},
        {"GL_EXT_map_buffer_range", nullptr, kGL_glMapBufferRange, "glMapBufferRangeEXT", nullptr},
        {"GL_EXT_map_buffer_range", nullptr, kGL_glFlushMappedBufferRange, "glFlushMappedBufferRangeEXT", nullptr},
        {"GL_EXT_map_buffer_range", nullptr, kGL_glUnmapBuffer, "glUnmapBufferOES", nullptr},
        {"GL_EXT_map_buffer_range", nullptr, kGL_glUnmapBuffer, "glUnmapBufferEXT", nullptr},
        {"GL_OES_map_buffer", nullptr, kGL_glUnmapBuffer, "glUnmapBufferOES", nullptr},
        {"GL_OES_get_program_binary", nullptr, kGL_glGetProgramBinary, "glGetProgramBinaryOES", nullptr},
        {"GL_OES_get_program_binary", nullptr, kGL_glProgramBinary, "glProgramBinaryOES", nullptr},
        {"GL_OES_copy_image", "GL_EXT_copy_image", kGL_glCopyImageSubData, "glCopyImageSubDataOES", "glCopyImageSubDataEXT"},
        {"GL_OES_tessellation_shader", "GL_EXT_tessellation_shader", kGL_glPatchParameteri, "glPatchParameteriOES", "glPatchParameteriEXT"},
        {"GL_OES_tessellation_shader", "GL_EXT_tessellation_shader", kGL_glPatchParameterfv, "glPatchParameterfvOES", "glPatchParameterfvEXT"},
        {"GL_OES_draw_elements_base_vertex", "GL_EXT_draw_elements_base_vertex", kGL_glDrawElementsBaseVertex, "glDrawElementsBaseVertexOES",
         "glDrawElementsBaseVertexEXT"},
        {"GL_OES_draw_elements_base_vertex", "GL_EXT_draw_elements_base_vertex", kGL_glDrawElementsInstancedBaseVertex,
         "glDrawElementsInstancedBaseVertexOES", "glDrawElementsInstancedBaseVertexEXT"},
        {"GL_ARB_sparse_texture", "GL_EXT_sparse_texture", kGL_glTexPageCommitment, "glTexPageCommitmentARB", "glTexPageCommitmentEXT"},
        {"GL_EXT_texture_storage", nullptr, kGL_glTexStorage2D, "glTexStorage2DEXT", nullptr},
        {"GL_EXT_texture_storage", nullptr, kGL_glTexStorage3D, "glTexStorage3DEXT", nullptr},
        {"GL_KHR_blend_equation_advanced", "GL_NV_blend_equation_advanced", kGL_glBlendBarrier, "glBlendBarrierKHR", "glBlendBarrierNV"},
    };
    // An ES 2 context has these only through their extension: the core name found in the process
    // image would be a function the context does not offer.
    const bool extensionWins = m_ContextLevel == 1;
    // On level 1 with GL_OES_vertex_array_object, glBindVertexArrayOES replaces a
    // glBindVertexArray found in the process. On level 2 the core function already in the slot
    // stays.
    for (const Gated& g : gated)
    {
        // The alternative is considered only when the first extension is not reported. If the
        // first is reported but its function is not found, the slot keeps what it had.
        if (HasExtension(g.extension))
            TryStore(g.entry, g.name, extensionWins);
        else if (g.alternative && HasExtension(g.alternative))
            TryStore(g.entry, g.alternativeName, extensionWins);
    }
}

// Asks the driver again on each call and searches its whole list, so callers that need the answer
// often should keep it.
bool GLInterfaceGLES::HasExtension(const char* name) const
{
    // The no-extensions option turns every answer to false, and with it all the gated loads.
    // GetExtensionsString does not look at the option.
    if (!name || HasCommandLineOption("no-extensions"))
        return false;
    // ES 2 offers the extensions as one space-separated string. Asking for them by index with
    // glGetStringi came with ES 3.
    if (m_ContextLevel == 1)
    {
        auto getString = Fn<PFNGLGETSTRINGPROC>(kGL_glGetString);
        const char* list = getString ? reinterpret_cast<const char*>(getString(GL_EXTENSIONS)) : nullptr;
        const char* found = list ? std::strstr(list, name) : nullptr;
        if (!found)
            return false;
        const char after = found[std::strlen(name)];
        return after == '\0' || after == ' ';
    }
    auto getStringi = Fn<PFNGLGETSTRINGIPROC>(kGL_glGetStringi);
    if (!getStringi)
        return false;
    // GetInteger gives 0 when glGetIntegerv is not loaded; the loop then does not run and the
    // answer is false.
    const int count = GetInteger(GL_NUM_EXTENSIONS);
    for (int i = 0; i < count; ++i)
    {
        const char* e = reinterpret_cast<const char*>(getStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (e && std::strcmp(e, name) == 0)
            return true;
    }
    return false;
}

// Level 1 returns the driver's string as it is. On other levels a space goes before each name, so
// a non-empty result starts with one.
std::string GLInterfaceGLES::GetExtensionsString() const
{
    if (m_ContextLevel == 1)
        return GetString(3);
    std::string text;
    auto getStringi = Fn<PFNGLGETSTRINGIPROC>(kGL_glGetStringi);
    if (!getStringi)
        return text;
    const int count = GetInteger(GL_NUM_EXTENSIONS);
    for (int i = 0; i < count; ++i)
        if (const char* e = reinterpret_cast<const char*>(getStringi(GL_EXTENSIONS, static_cast<GLuint>(i))))
        {
            text += ' ';
            text += e;
        }
    return text;
}

std::string GLInterfaceGLES::GetString(int which) const
{
    auto getString = Fn<PFNGLGETSTRINGPROC>(kGL_glGetString);
    // The four names are consecutive enums: GL_VENDOR is 0x1F00, so 1 gives GL_RENDERER (0x1F01)
    // and 3 gives GL_EXTENSIONS (0x1F03). Other values reach the driver unchecked.
    const char* s = getString ? reinterpret_cast<const char*>(getString(static_cast<GLenum>(GL_VENDOR + which))) : nullptr;
    // The driver returns null on an error, and a std::string must not be built from a null
    // pointer.
    return s ? s : "";
}

void GLInterfaceGLES::CheckErrors(const char* prefix, const char* file, int line) const
{
    auto getError = Fn<PFNGLGETERRORPROC>(kGL_glGetError);
    if (!getError)
        return;
    int logged = 0;
    // GL can hold several error flags, and each glGetError call returns and clears one of them, so
    // it is read until GL_NO_ERROR comes back.
    for (GLenum e = getError(); e != GL_NO_ERROR; e = getError())
    {
        std::string message = prefix && *prefix ? std::string(prefix) + ": " + ErrorText(e) : std::string(ErrorText(e));
        LogMessage(message.c_str(), 0, file ? file : "", line, kLogModeAssert, 0, 0, 0);
        // Eleven errors are logged before the notice. The limit also ends the loop with a driver
        // that keeps returning an error and never reaches GL_NO_ERROR.
        if (++logged == 11)
        {
            PrintConsole("GLES: error count exceeds %i, stop reporting errors\n", 10);
            return;
        }
    }
}

void GLInterfaceGLES::SetObjectLabel(GLObjectKind kind, uint32_t name, int length, const char* text) const
{
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    // The range test protects the lookups in the two kind arrays.
    if (!caps.hasDebugLabel || kind < 0 || kind >= kGLObjectKindCount)
        return;
    // The pointer is tested too: a detected extension whose function the driver did not give stays unused.
    if (caps.hasKHRDebug)
    {
        if (auto f = Fn<PFNGLOBJECTLABELPROC>(kGL_glObjectLabel))
            f(kObjectKinds[kind], name, length, text);
    }
    else if (auto f = Fn<PFNGLLABELOBJECTEXTPROC>(kGL_glLabelObjectEXT))
        f(kObjectKindsEXT[kind], name, length, text);
}

// Nothing is written to length or text when labels are not supported, the kind is out of range or
// the function was not loaded, so the caller should set both beforehand.
void GLInterfaceGLES::GetObjectLabel(GLObjectKind kind, uint32_t name, int bufferSize, int* length, char* text) const
{
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    if (!caps.hasDebugLabel || kind < 0 || kind >= kGLObjectKindCount)
        return;
    if (caps.hasKHRDebug)
    {
        if (auto f = Fn<PFNGLGETOBJECTLABELPROC>(kGL_glGetObjectLabel))
            f(kObjectKinds[kind], name, bufferSize, length, text);
    }
    else if (auto f = Fn<PFNGLGETOBJECTLABELEXTPROC>(kGL_glGetObjectLabelEXT))
        f(kObjectKindsEXT[kind], name, bufferSize, length, text);
}

void GLInterfaceGLES::Submit(int mode) const
{
    // glFlush only hands over the queued commands, while glFinish blocks until the GPU has
    // completed them.
    if (mode == 0)
    {
        if (auto f = Fn<PFNGLFLUSHPROC>(kGL_glFlush))
            f();
    }
    else if (mode == 1)
    {
        if (auto f = Fn<PFNGLFINISHPROC>(kGL_glFinish))
            f();
    }
}

void GLInterfaceGLES::InsertDebugMessage(const char* text) const
{
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    if (!caps.hasDebugMessageInsert)
        return;
    // The notification severity came with KHR debug and is unknown to the ARB extension, so
    // without KHR debug the message goes out as low.
    if (auto f = Fn<PFNGLDEBUGMESSAGEINSERTPROC>(kGL_glDebugMessageInsert))
        f(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_OTHER, 0, caps.hasKHRDebug ? GL_DEBUG_SEVERITY_NOTIFICATION : 0x9148 /* LOW_ARB */, 0, text);
}

int GLInterfaceGLES::GetInteger(uint32_t pname) const
{
    // Stays 0 when the function is not loaded or the driver rejects the name. There is room for
    // one value only: a name that returns more, such as GL_VIEWPORT with its four, would write
    // past this variable.
    GLint value = 0;
    if (auto f = Fn<PFNGLGETINTEGERVPROC>(kGL_glGetIntegerv))
        f(pname, &value);
    return value;
}

void GLInterfaceGLES::GetFramebufferInfo(int info[10]) const
{
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    for (int i = 0; i < 10; ++i)
        info[i] = 0;
    // The order here fixes the meaning of info[0] to info[4].
    const GLenum bits[5] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS, GL_DEPTH_BITS};
    for (int i = 0; i < 5; ++i)
        info[i] = GetInteger(bits[i]);
    // This test and the two below skip queries the context may not know. Such a query would raise
    // GL_INVALID_ENUM, which a later CheckErrors would report in an unrelated place.
    if (caps.hasStencil)
        info[5] = GetInteger(GL_STENCIL_BITS);
    if (caps.hasMSAARenderTargets)
    {
        info[6] = GetInteger(GL_SAMPLES);
        info[7] = GetInteger(GL_SAMPLE_BUFFERS);
    }
    if (caps.hasNVCoverageSample)
    {
        info[8] = GetInteger(0x8ED4);   // GL_COVERAGE_SAMPLES_NV
        info[9] = GetInteger(0x8ED3);   // GL_COVERAGE_BUFFERS_NV
    }
}

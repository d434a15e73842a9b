#pragma once
// The one object every OpenGL ES call of the back end goes through: a table
// of GL entry points resolved by name when the device starts, the extension
// query, the GL error report and object labels. The device owns one and
// makes it current.
#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/opengles/GLTranslationTablesGLES.h"

enum GLEntry : int
{
#define GL_ENTRY(name) kGL_##name,
#include "Runtime/GfxDevice/opengles/GLEntryPoints.inc"
#undef GL_ENTRY
    kGLEntryCount
};

// Object kinds for labels, in this order.
enum GLObjectKind : int
{
    kGLObjectBuffer = 0,
    kGLObjectShader,
    kGLObjectProgram,
    kGLObjectVertexArray,
    kGLObjectQuery,
    kGLObjectProgramPipeline,
    kGLObjectTransformFeedback,
    kGLObjectSampler,
    kGLObjectTexture,
    kGLObjectRenderbuffer,
    kGLObjectFramebuffer,
    kGLObjectKindCount
};

class GLInterfaceGLES
{
public:
    // How names are turned into functions (the platform's lookup; tests give a fake driver).
    typedef void* (*SymbolLookup)(const char* name);

    GLInterfaceGLES();
    ~GLInterfaceGLES() = default;
    GLInterfaceGLES(const GLInterfaceGLES&) = delete;
    GLInterfaceGLES& operator=(const GLInterfaceGLES&) = delete;

    // Makes this the current interface, stores the level in the capability record, loads the entry
    // points, detects the capabilities (which may lower the level) and fills the translation tables.
    void Init(int contextLevel);
    void LoadEntryPoints(int contextLevel);
    bool HasExtension(const char* name) const;
    std::string GetExtensionsString() const;
    // 0 vendor, 1 renderer, 2 version, 3 extensions.
    std::string GetString(int which) const;
    // Drains and logs pending GL errors; stops after eleven.
    void CheckErrors(const char* prefix, const char* file, int line) const;
    void SetObjectLabel(GLObjectKind kind, uint32_t name, int length, const char* text) const;
    void GetObjectLabel(GLObjectKind kind, uint32_t name, int bufferSize, int* length, char* text) const;
    // 0 flush, 1 finish, anything else nothing.
    void Submit(int mode) const;
    void InsertDebugMessage(const char* text) const;
    int GetInteger(uint32_t pname) const;
    // Of the bound framebuffer: red, green, blue, alpha, depth and stencil bits, samples, sample buffers,
    // coverage samples and coverage buffers; what the device cannot have stays 0.
    void GetFramebufferInfo(int info[10]) const;

    void* Entry(GLEntry e) const { return m_Entries[e]; }
    void SetEntry(GLEntry e, void* f) { m_Entries[e] = f; }
    template <class F>
    F Fn(GLEntry e) const
    {
        return reinterpret_cast<F>(m_Entries[e]);
    }

    int GetContextLevel() const { return m_ContextLevel; }
    const GLTranslationTablesGLES& Tables() const { return m_Tables; }
    void SetSymbolLookup(SymbolLookup lookup) { m_Lookup = lookup; }

private:
    void* Lookup(const char* name) const;
    // Stores when found and (unless replace) when the entry is still empty.
    void TryStore(GLEntry e, const char* name, bool replace = false);

    void* m_Entries[kGLEntryCount];
    GLTranslationTablesGLES m_Tables;
    int m_ContextLevel = 0;
    SymbolLookup m_Lookup = nullptr;
};

GLInterfaceGLES* GetCurrentGLInterface();
void SetCurrentGLInterface(GLInterfaceGLES* gl);
// The process image first, then the platform's extension lookup (suffixed
// names are found only there).
void* LookupGLSymbol(const char* name);

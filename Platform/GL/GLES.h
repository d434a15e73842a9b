/*
 * Declares GL constants and thin call wrappers using standard integer types, so that including it
 * brings in no GL names or macros. The calls act on the context current on the calling thread. Ids
 * come from the Gen functions and are given back through the matching Delete ones; between the
 * two, an object is bound to a target, and the storage, attachment and parameter calls work on
 * what is bound there.
 */
#pragma once
// The OpenGL ES calls the shell makes, as plain functions, so that no code
// outside Platform/ includes the GL headers. Values are the standard ones.
#include <cstdint>

namespace pal::gles
{
    using Enum = uint32_t;
    using Uint = uint32_t;

    // Zero, so a GetError() result can also be tested directly as a condition.
    constexpr Enum NO_ERROR_ = 0;
    // Binding to this target in ES 3 sets both the read and the draw framebuffer; the next two set
    // one side each.
    constexpr Enum FRAMEBUFFER = 0x8D40;
    constexpr Enum READ_FRAMEBUFFER = 0x8CA8;
    constexpr Enum DRAW_FRAMEBUFFER = 0x8CA9;
    constexpr Enum RENDERBUFFER = 0x8D41;
    constexpr Enum COLOR_ATTACHMENT0 = 0x8CE0;
    constexpr Enum DEPTH_ATTACHMENT = 0x8D00;
    constexpr Enum STENCIL_ATTACHMENT = 0x8D20;
    // A framebuffer object takes the *_ATTACHMENT names above instead.
    constexpr Enum COLOR_EXT = 0x1800;      // discard / invalidate names for a default framebuffer
    constexpr Enum DEPTH_EXT = 0x1801;
    constexpr Enum STENCIL_EXT = 0x1802;
    constexpr Enum FRAMEBUFFER_COMPLETE = 0x8CD5;
    constexpr Enum TEXTURE_2D = 0x0DE1;
    constexpr Enum TEXTURE_BINDING_2D = 0x8069;
    constexpr Enum FRAMEBUFFER_BINDING = 0x8CA6;
    // Same value as FRAMEBUFFER_BINDING: the older query reports the draw side. Code that changes
    // the read side has to save READ_FRAMEBUFFER_BINDING separately.
    constexpr Enum DRAW_FRAMEBUFFER_BINDING = 0x8CA6;
    constexpr Enum READ_FRAMEBUFFER_BINDING = 0x8CAA;
    constexpr Enum RENDERBUFFER_BINDING = 0x8CA7;
    constexpr Enum TEXTURE_MIN_FILTER = 0x2801;
    constexpr Enum TEXTURE_MAG_FILTER = 0x2800;
    constexpr Enum TEXTURE_WRAP_S = 0x2802;
    constexpr Enum TEXTURE_WRAP_T = 0x2803;
    constexpr Enum LINEAR = 0x2601;
    constexpr Enum NEAREST = 0x2600;
    constexpr Enum CLAMP_TO_EDGE = 0x812F;
    constexpr Enum RGBA = 0x1908;
    constexpr Enum UNSIGNED_BYTE = 0x1401;
    // A sized format, as renderbuffer storage needs; the unsized RGBA describes pixel data in
    // TexImage2D and ReadPixels.
    constexpr Enum RGBA8_OES = 0x8058;
    constexpr Enum DEPTH24_STENCIL8_OES = 0x88F0;
    constexpr Enum DEPTH_COMPONENT24_OES = 0x81A6;
    // The three buffer bits can be combined in one mask: 0x4000 | 0x0100 | 0x0400 is 0x4500, which
    // clears colour, depth and stencil together.
    constexpr Enum COLOR_BUFFER_BIT = 0x4000;
    constexpr Enum DEPTH_BUFFER_BIT = 0x0100;
    constexpr Enum STENCIL_BUFFER_BIT = 0x0400;
    // A limit of the context, read with GetIntegerv. The three RENDERBUFFER_ names after it
    // describe the bound renderbuffer and go to GetRenderbufferParameteriv.
    constexpr Enum MAX_SAMPLES = 0x8D57;
    constexpr Enum RENDERBUFFER_SAMPLES = 0x8CAB;
    constexpr Enum RENDERBUFFER_WIDTH = 0x8D42;
    constexpr Enum RENDERBUFFER_HEIGHT = 0x8D43;
    constexpr Enum VERSION = 0x1F02;
    constexpr Enum RENDERER = 0x1F01;
    constexpr Enum EXTENSIONS = 0x1F03;

    // Reading an error clears it, so a result has to be kept if it is needed twice.
    Enum GetError();
    const char* GetString(Enum name);
    void GetIntegerv(Enum name, int* out);
    // Waits until the GPU has completed the work issued so far, while Flush only makes sure that
    // it gets started.
    void Finish();
    void Flush();

    void GenRenderbuffers(int n, Uint* out);
    void DeleteRenderbuffers(int n, const Uint* ids);
    void BindRenderbuffer(Enum target, Uint id);
    // Replaces whatever storage the bound renderbuffer had; the old contents are lost.
    void RenderbufferStorage(Enum target, Enum format, int w, int h);
    void RenderbufferStorageMultisample(Enum target, int samples, Enum format, int w, int h);
    void GetRenderbufferParameteriv(Enum target, Enum name, int* out);

    void GenFramebuffers(int n, Uint* out);
    void DeleteFramebuffers(int n, const Uint* ids);
    void BindFramebuffer(Enum target, Uint id);
    void FramebufferRenderbuffer(Enum target, Enum attachment, Enum rbTarget, Uint rb);
    void FramebufferTexture2D(Enum target, Enum attachment, Enum texTarget, Uint tex, int level);
    // Compare the result with FRAMEBUFFER_COMPLETE; 0 means the query itself failed.
    Enum CheckFramebufferStatus(Enum target);
    void InvalidateFramebuffer(Enum target, int count, const Enum* attachments);
    void BlitFramebuffer(int sx0, int sy0, int sx1, int sy1, int dx0, int dy0, int dx1, int dy1, uint32_t mask, Enum filter);

    void GenTextures(int n, Uint* out);
    void DeleteTextures(int n, const Uint* ids);
    void BindTexture(Enum target, Uint id);
    void TexParameteri(Enum target, Enum name, int value);
    // Null data allocates the texture with undefined contents, as wanted for a render target. ES
    // requires border to be 0.
    void TexImage2D(Enum target, int level, int internalFormat, int w, int h, int border, Enum format, Enum type, const void* data);

    void Viewport(int x, int y, int w, int h);
    void ClearColor(float r, float g, float b, float a);
    void Clear(uint32_t mask);
    // The caller provides the memory: RGBA with UNSIGNED_BYTE takes w * h * 4 bytes, bottom row
    // first.
    void ReadPixels(int x, int y, int w, int h, Enum format, Enum type, void* out);

    // Extension entry points; false (and no call) when the driver lacks them.
    bool DiscardFramebufferEXT(Enum target, int count, const Enum* attachments);
    // Meant for the bound renderbuffer, like RenderbufferStorageMultisample; on false the storage
    // is untouched and the caller needs another way.
    bool RenderbufferStorageMultisampleAPPLE(Enum target, int samples, Enum format, int w, int h);
    bool ResolveMultisampleFramebufferAPPLE();
    bool HasDiscardFramebufferEXT();

    // Draws a texture over the whole draw framebuffer with a small shader (the
    // blit for contexts without glBlitFramebuffer). Restores the program.
    void DrawTextureFullscreen(Uint texture, int viewportW, int viewportH);
}

/*
 * Keeps a copy of the GL state it has set and skips calls that would set the same value again.
 * Most setters follow one pattern: compare with the copy, store the new value, call the driver
 * through the interface's table. ResetState must run before the setters are relied on, and again
 * after other code has changed GL state directly, because it brings driver and copy into step and
 * then turns caching on. The delete methods clear the copies that hold the dying name, since GL
 * may hand the same number out again. Draws and clears are passed on without comparison.
 */
#include "Runtime/GfxDevice/opengles/GLStateCacheGLES.h"

#include <GLES3/gl32.h>

#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/opengles/GLInterfaceGLES.h"

// Pastes the GL name into the type and the slot: GLCALL(glEnable) becomes
// m_GL.Fn<PFNglEnablePROC_T>(kGL_glEnable). The types below are needed because a macro cannot
// produce the upper-case names of the GL headers. The result is called without a null test, so a
// function that may be absent needs an m_GL.Entry test first.
#define GLCALL(name) m_GL.Fn<PFN##name##PROC_T>(kGL_##name)

namespace
{
    // Function types of the entries this file calls.
    typedef void(GL_APIENTRY* PFNglUseProgramPROC_T)(GLuint);
    typedef void(GL_APIENTRY* PFNglDeleteProgramPROC_T)(GLuint);
    typedef void(GL_APIENTRY* PFNglEnablePROC_T)(GLenum);
    typedef void(GL_APIENTRY* PFNglDisablePROC_T)(GLenum);
    typedef void(GL_APIENTRY* PFNglBindFramebufferPROC_T)(GLenum, GLuint);
    typedef void(GL_APIENTRY* PFNglDeleteFramebuffersPROC_T)(GLsizei, const GLuint*);
    typedef void(GL_APIENTRY* PFNglBindBufferPROC_T)(GLenum, GLuint);
    typedef void(GL_APIENTRY* PFNglBindBufferBasePROC_T)(GLenum, GLuint, GLuint);
    typedef void(GL_APIENTRY* PFNglDeleteBuffersPROC_T)(GLsizei, const GLuint*);
    typedef void(GL_APIENTRY* PFNglBindVertexArrayPROC_T)(GLuint);
    typedef void(GL_APIENTRY* PFNglGenVertexArraysPROC_T)(GLsizei, GLuint*);
    typedef GLboolean(GL_APIENTRY* PFNglIsVertexArrayPROC_T)(GLuint);
    typedef void(GL_APIENTRY* PFNglEnableVertexAttribArrayPROC_T)(GLuint);
    typedef void(GL_APIENTRY* PFNglDisableVertexAttribArrayPROC_T)(GLuint);
    typedef void(GL_APIENTRY* PFNglVertexAttribPointerPROC_T)(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*);
    typedef void(GL_APIENTRY* PFNglVertexAttribIPointerPROC_T)(GLuint, GLint, GLenum, GLsizei, const void*);
    typedef void(GL_APIENTRY* PFNglCullFacePROC_T)(GLenum);
    typedef void(GL_APIENTRY* PFNglFrontFacePROC_T)(GLenum);
    typedef void(GL_APIENTRY* PFNglStencilFuncSeparatePROC_T)(GLenum, GLenum, GLint, GLuint);
    typedef void(GL_APIENTRY* PFNglStencilOpSeparatePROC_T)(GLenum, GLenum, GLenum, GLenum);
    typedef void(GL_APIENTRY* PFNglStencilMaskPROC_T)(GLuint);
    typedef void(GL_APIENTRY* PFNglPolygonModePROC_T)(GLenum, GLenum);
    typedef void(GL_APIENTRY* PFNglActiveTexturePROC_T)(GLenum);
    typedef void(GL_APIENTRY* PFNglBindTexturePROC_T)(GLenum, GLuint);
    typedef void(GL_APIENTRY* PFNglDeleteTexturesPROC_T)(GLsizei, const GLuint*);
    typedef void(GL_APIENTRY* PFNglBindSamplerPROC_T)(GLuint, GLuint);
    typedef void(GL_APIENTRY* PFNglDrawArraysPROC_T)(GLenum, GLint, GLsizei);
    typedef void(GL_APIENTRY* PFNglDrawArraysInstancedPROC_T)(GLenum, GLint, GLsizei, GLsizei);
    typedef void(GL_APIENTRY* PFNglDrawElementsPROC_T)(GLenum, GLsizei, GLenum, const void*);
    typedef void(GL_APIENTRY* PFNglDrawElementsInstancedPROC_T)(GLenum, GLsizei, GLenum, const void*, GLsizei);
    typedef void(GL_APIENTRY* PFNglDrawElementsBaseVertexPROC_T)(GLenum, GLsizei, GLenum, const void*, GLint);
    typedef void(GL_APIENTRY* PFNglDrawElementsInstancedBaseVertexPROC_T)(GLenum, GLsizei, GLenum, const void*, GLsizei, GLint);
    typedef void(GL_APIENTRY* PFNglBeginTransformFeedbackPROC_T)(GLenum);
    typedef void(GL_APIENTRY* PFNglEndTransformFeedbackPROC_T)();
    typedef void(GL_APIENTRY* PFNglColorMaskPROC_T)(GLboolean, GLboolean, GLboolean, GLboolean);
    typedef void(GL_APIENTRY* PFNglClearColorPROC_T)(GLfloat, GLfloat, GLfloat, GLfloat);
    typedef void(GL_APIENTRY* PFNglClearDepthfPROC_T)(GLfloat);
    // Desktop GL takes a double here while the ES function above takes a float, so the two cannot
    // share a type or a slot.
    typedef void(GL_APIENTRY* PFNglClearDepthPROC_T)(double);
    typedef void(GL_APIENTRY* PFNglClearStencilPROC_T)(GLint);
    typedef void(GL_APIENTRY* PFNglClearPROC_T)(GLbitfield);
    typedef void(GL_APIENTRY* PFNglDrawBuffersPROC_T)(GLsizei, const GLenum*);
    typedef void(GL_APIENTRY* PFNglDrawBufferPROC_T)(GLenum);
    typedef void(GL_APIENTRY* PFNglDepthFuncPROC_T)(GLenum);
    typedef void(GL_APIENTRY* PFNglDepthMaskPROC_T)(GLboolean);
    typedef void(GL_APIENTRY* PFNglBlendFuncSeparatePROC_T)(GLenum, GLenum, GLenum, GLenum);
    typedef void(GL_APIENTRY* PFNglBlendEquationSeparatePROC_T)(GLenum, GLenum);
    typedef void(GL_APIENTRY* PFNglPixelStoreiPROC_T)(GLenum, GLint);

    bool IsESLevel(int level) { return level >= 1 && level <= 4; }
    // From level 2 on, drawing and reading can have different framebuffers bound; below that there
    // is a single binding.
    bool HasSeparateTargets(int level) { return level >= 2; }
}

void GLStateCacheGLES::UseProgram(uint32_t program, bool hasTessellation)
{
    // A repeated call with the same program returns before the tessellation flag is stored, so the
    // flag has to be a fixed property of the program.
    if (m_Caching && program == m_Program)
        return;
    m_Program = program;
    m_ProgramTessellation = hasTessellation;
    GLCALL(glUseProgram)(program);
}

void GLStateCacheGLES::DeleteProgram(uint32_t& program)
{
    if (program == 0 || program == kGLNameInvalid)
        return;
    // GL only marks a program for deletion while it is in use, so it is taken out of use first.
    // Setting the copy to 0 also keeps a later program with the same number from being skipped.
    if (program == m_Program)
    {
        m_Program = 0;
        m_ProgramTessellation = false;
        GLCALL(glUseProgram)(0);
    }
    GLCALL(glDeleteProgram)(program);
    // The caller's variable is overwritten, so deleting through it a second time does nothing.
    program = kGLNameInvalid;
}

void GLStateCacheGLES::Enable(int capability)
{
    // One bit per capability, so the index must lie between 0 and 63: capability 5 is bit 0x20.
    const uint64_t bit = uint64_t(1) << capability;
    if (m_Caching && (m_Enabled & bit))
        return;
    m_Enabled |= bit;
    GLCALL(glEnable)(GLCapability(capability));
}

void GLStateCacheGLES::Disable(int capability)
{
    const uint64_t bit = uint64_t(1) << capability;
    if (m_Caching && !(m_Enabled & bit))
        return;
    m_Enabled &= ~bit;
    GLCALL(glDisable)(GLCapability(capability));
}

void GLStateCacheGLES::BindFramebuffer(int target, uint32_t name)
{
    // Compared even while caching is off: a framebuffer bind is never redundant-safe to repeat cheaply.
    const uint32_t glTarget = m_GL.Tables().FramebufferTarget(target);
    // A bind to GL_FRAMEBUFFER sets both bindings, so both copies must match before it is skipped.
    // With copies 5 and 7, binding 5 to target 0 as GL_FRAMEBUFFER still calls the driver, and
    // both copies become 5. The index 1 - target requires target to be 0 or 1.
    if (m_Framebuffer[target] == name && (glTarget != GL_FRAMEBUFFER || m_Framebuffer[1 - target] == name))
        return;
    if (glTarget == GL_FRAMEBUFFER || !HasSeparateTargets(m_GL.GetContextLevel()))
        m_Framebuffer[0] = m_Framebuffer[1] = name;
    else
        m_Framebuffer[target] = name;
    GLCALL(glBindFramebuffer)(glTarget, name);
}

void GLStateCacheGLES::DeleteFramebuffer(uint32_t& name, uint32_t fallback)
{
    if (name == 0 || name == kGLNameInvalid)
        return;
    // The dying framebuffer cannot replace itself, so in that case the default 0 is bound.
    const uint32_t replacement = fallback == name ? 0 : fallback;
    // GL would silently fall back to 0 when a bound framebuffer is deleted. Binding the
    // replacement beforehand keeps the copy true. If the first bind changes both copies, the
    // second test no longer matches.
    if (m_Framebuffer[0] == name)
        BindFramebuffer(0, replacement);
    if (m_Framebuffer[1] == name)
        BindFramebuffer(1, replacement);
    GLCALL(glDeleteFramebuffers)(1, &name);
    name = kGLNameInvalid;
}

void GLStateCacheGLES::BindBuffer(uint32_t name, int target)
{
    // Outside Mali every target except 0, the index buffer, is redirected to the update target
    // chosen by ResetState. At level 2, for example, a request for target 4 is bound and recorded
    // at target 2, so callers must not expect the buffer at the target they named.
    if (!GetGfxDeviceCaps().isMali && target != 0)
        target = m_UpdateTarget;
    if (m_Caching && m_Buffers[target] == name)
        return;
    m_Buffers[target] = name;
    GLCALL(glBindBuffer)(m_GL.Tables().BufferTarget(target), name);
}

void GLStateCacheGLES::UnbindBuffer(int target)
{
    // Must redirect in the same way as BindBuffer, or it would clear a different binding from the
    // one that was set. It calls the driver even if the copy already holds 0.
    if (!GetGfxDeviceCaps().isMali && target != 0)
        target = m_UpdateTarget;
    m_Buffers[target] = 0;
    GLCALL(glBindBuffer)(m_GL.Tables().BufferTarget(target), 0);
}

void GLStateCacheGLES::BindElementBuffer(uint32_t name)
{
    // Slot 0 is the index buffer. BindBuffer with target 0 uses the same slot, so the two methods
    // see each other's binds.
    if (m_Caching && m_Buffers[0] == name)
        return;
    m_Buffers[0] = name;
    GLCALL(glBindBuffer)(GL_ELEMENT_ARRAY_BUFFER, name);
}

void GLStateCacheGLES::BindUniformBufferBase(int slot, uint32_t name)
{
    // The slot is used as an index without a check, here and in the two methods below, so it must
    // be under the size of its array.
    if (m_Caching && m_UniformSlots[slot] == name)
        return;
    m_UniformSlots[slot] = name;
    GLCALL(glBindBufferBase)(GL_UNIFORM_BUFFER, slot, name);
}

void GLStateCacheGLES::BindTransformFeedbackBufferBase(int slot, uint32_t name)
{
    if (m_Caching && m_FeedbackSlots[slot] == name)
        return;
    m_FeedbackSlots[slot] = name;
    GLCALL(glBindBufferBase)(GL_TRANSFORM_FEEDBACK_BUFFER, slot, name);
}

void GLStateCacheGLES::BindShaderStorageBufferBase(int slot, uint32_t name)
{
    if (m_Caching && m_StorageSlots[slot] == name)
        return;
    m_StorageSlots[slot] = name;
    GLCALL(glBindBufferBase)(GL_SHADER_STORAGE_BUFFER, slot, name);
}

void GLStateCacheGLES::DeleteBuffer(uint32_t& name)
{
    if (name == 0 || name == kGLNameInvalid)
        return;
    // Every target and slot that holds it goes back to 0, so a later bind of a
    // recycled name is not skipped.
    for (int t = 0; t < 10; ++t)
        if (m_Buffers[t] == name)
        {
            // A target that was never bound holds 0 or kGLNameInvalid, and neither can equal the
            // name here. No call is therefore made for a target the context does not have.
            m_Buffers[t] = 0;
            GLCALL(glBindBuffer)(m_GL.Tables().BufferTarget(t), 0);
        }
    // Pairs each array of indexed bindings with its size and GL target, so one loop can clear them
    // all. A new kind of indexed binding has to be added here.
    const struct
    {
        uint32_t* slots;
        int count;
        GLenum target;
    } indexed[] = {{m_UniformSlots, kUniformSlots, GL_UNIFORM_BUFFER},
                   {m_FeedbackSlots, kFeedbackSlots, GL_TRANSFORM_FEEDBACK_BUFFER},
                   {m_StorageSlots, kStorageSlots, GL_SHADER_STORAGE_BUFFER},
                   {m_CounterSlots, kCounterSlots, GL_ATOMIC_COUNTER_BUFFER}};
    for (const auto& set : indexed)
        for (int s = 0; s < set.count; ++s)
            if (set.slots[s] == name)
            {
                set.slots[s] = 0;
                GLCALL(glBindBufferBase)(set.target, s, 0);
            }
    // Forgets the layouts that read from this buffer. Otherwise a new buffer with the same number
    // and the same layout would compare equal, and its pointer would never be set.
    for (Attribute& a : m_Attributes)
        if (a.buffer == name)
            a = Attribute();
    GLCALL(glDeleteBuffers)(1, &name);
    name = kGLNameInvalid;
}

void GLStateCacheGLES::BindVertexArray(uint32_t name)
{
    if (m_Caching && m_VertexArray == name)
        return;
    m_VertexArray = name;
    GLCALL(glBindVertexArray)(name);
}

void GLStateCacheGLES::SetVertexAttribute(int attribute, uint32_t buffer, int kind, int componentCount, int componentType, int stride,
                                          uint64_t offset)
{
    // The attribute is both a shift count and an array index, so it must be under 32 and under
    // kAttributeCount.
    const uint32_t bit = 1u << attribute;
    if (!m_Caching || !(m_AttributeMask & bit))
    {
        GLCALL(glEnableVertexAttribArray)(attribute);
        m_AttributeMask |= bit;
    }
    Attribute record;
    record.offset = offset;
    record.stride = stride;
    record.buffer = buffer;
    // Packs kind, component count and type into one value, so that a change in one of them makes
    // the records differ.
    record.description = GLVertexAttributePacking(kind, componentCount, componentType);
    if (m_Caching && record == m_Attributes[attribute])
        return;
    m_Attributes[attribute] = record;
    // glVertexAttribPointer takes its buffer from the current GL_ARRAY_BUFFER binding, so the
    // right buffer must be bound before the pointer is set. Slot 1 is that binding.
    if (!m_Caching || m_Buffers[1] != buffer)
    {
        m_Buffers[1] = buffer;
        GLCALL(glBindBuffer)(GL_ARRAY_BUFFER, buffer);
    }
    const GLenum type = m_GL.Tables().VertexComponentType(componentType);
    // With a buffer bound, GL reads the pointer argument as a byte offset: an attribute 12 bytes
    // into each vertex passes the value 12.
    const void* pointer = reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
    // Kinds 0 and 1 reach the shader as floats, with kind 1 normalized, so an unsigned byte 255
    // becomes 1.0. Kind 2 keeps integers. For another kind no pointer is set, although the record
    // is stored.
    if (kind == 0 || kind == 1)
        GLCALL(glVertexAttribPointer)(attribute, componentCount, type, kind == 1, stride, pointer);
    else if (kind == 2)
        GLCALL(glVertexAttribIPointer)(attribute, componentCount, type, stride, pointer);
}

void GLStateCacheGLES::DisableVertexAttribute(int attribute)
{
    const uint32_t bit = 1u << attribute;
    if (m_Caching && !(m_AttributeMask & bit))
        return;
    // The layout record is kept, because GL keeps the pointer of a disabled attribute. Enabling it
    // again with the same layout then costs only the enable call.
    m_AttributeMask &= ~bit;
    GLCALL(glDisableVertexAttribArray)(attribute);
}

void GLStateCacheGLES::SetCullMode(int mode)
{
    // The mode has its own copy beside the bit in m_Enabled. Toggling kGLCapCullFace directly
    // would leave this copy stale, and the next SetCullMode with the same mode would be skipped.
    if (m_Caching && m_CullMode == static_cast<uint32_t>(mode))
        return;
    m_CullMode = static_cast<uint32_t>(mode);
    // 0 turns culling off, 1 culls front faces and 2 back faces. Another value is recorded but
    // changes nothing in the driver.
    if (mode == 0)
        Disable(kGLCapCullFace);
    else if (mode == 1 || mode == 2)
    {
        GLCALL(glCullFace)(mode == 1 ? GL_FRONT : GL_BACK);
        Enable(kGLCapCullFace);
    }
}

void GLStateCacheGLES::SetStencilState(const void* identity, const GfxStencilState& s, int reference)
{
    // Only the pointer and the reference are compared, not the contents of the state. A state
    // changed in place under the same identity would not be sent again.
    if (m_Caching && identity == m_StencilIdentity && m_StencilReference == static_cast<uint32_t>(reference))
        return;
    m_StencilIdentity = identity;
    m_StencilReference = static_cast<uint32_t>(reference);
    if (s.stencilEnable)
        Enable(kGLCapStencilTest);
    else
        Disable(kGLCapStencilTest);
    GLCALL(glStencilFuncSeparate)(GL_FRONT, GLCompareFunction(s.funcFront), reference, s.readMask);
    GLCALL(glStencilOpSeparate)(GL_FRONT, GLStencilOperation(s.failFront), GLStencilOperation(s.zFailFront), GLStencilOperation(s.passFront));
    GLCALL(glStencilFuncSeparate)(GL_BACK, GLCompareFunction(s.funcBack), reference, s.readMask);
    GLCALL(glStencilOpSeparate)(GL_BACK, GLStencilOperation(s.failBack), GLStencilOperation(s.zFailBack), GLStencilOperation(s.passBack));
    // Sets the write mask of both faces; the read mask too is shared by front and back.
    GLCALL(glStencilMask)(s.writeMask);
}

void GLStateCacheGLES::SetWireframe(bool on)
{
    // Only desktop GL has polygon modes.
    if (!m_GL.Entry(kGL_glPolygonMode) || IsESLevel(m_GL.GetContextLevel()))
        return;
    if (m_Caching && m_Wireframe == on)
        return;
    m_Wireframe = on;
    // GL has separate polygon-offset switches for filled and for line polygons, so this one has to
    // follow the mode for an offset to act on wireframe.
    if (on)
        Enable(kGLCapPolygonOffsetLine);
    else
        Disable(kGLCapPolygonOffsetLine);
    GLCALL(glPolygonMode)(GL_FRONT_AND_BACK, on ? 0x1B01 /* GL_LINE */ : 0x1B02 /* GL_FILL */);
}

void GLStateCacheGLES::ActiveTexture(int unit)
{
    if (m_Caching && m_ActiveUnit == static_cast<uint32_t>(unit))
        return;
    m_ActiveUnit = static_cast<uint32_t>(unit);
    GLCALL(glActiveTexture)(GL_TEXTURE0 + unit);
}

void GLStateCacheGLES::BindTexture(uint32_t name, int dimension)
{
    // An active unit at or above kUnitCount, such as kGLNameInvalid, uses record 0, which keeps
    // the index inside the array.
    Unit& u = m_Units[m_ActiveUnit < kUnitCount ? m_ActiveUnit : 0];
    // Each unit remembers one texture with its dimension. After a 2D texture and then a cube on
    // the same unit, going back to the 2D one calls the driver again.
    if (m_Caching && u.texture == name && u.dimension == static_cast<uint32_t>(dimension))
        return;
    u.texture = name;
    u.dimension = static_cast<uint32_t>(dimension);
    GLCALL(glBindTexture)(m_GL.Tables().TextureTarget(dimension), name);
}

void GLStateCacheGLES::BindTextureToUnit(int unit, uint32_t name, int dimension)
{
    // The unit must be switched first, because both glBindTexture and the record in BindTexture
    // act on the active unit. The unit stays active afterwards, even if the texture was already
    // there.
    if (!m_Caching || m_ActiveUnit != static_cast<uint32_t>(unit))
    {
        m_ActiveUnit = static_cast<uint32_t>(unit);
        GLCALL(glActiveTexture)(GL_TEXTURE0 + unit);
    }
    BindTexture(name, dimension);
}

void GLStateCacheGLES::BindSampler(int unit, uint32_t name)
{
    // glBindSampler names its unit directly, so the active unit is neither used nor changed.
    if (m_Caching && m_Units[unit].sampler == name)
        return;
    m_Units[unit].sampler = name;
    GLCALL(glBindSampler)(unit, name);
}

void GLStateCacheGLES::DeleteTexture(uint32_t& name)
{
    if (name == 0 || name == kGLNameInvalid)
        return;
    // Clearing the units below switches the active one, so it is remembered here and restored
    // after the loop.
    const uint32_t active = m_ActiveUnit;
    const int units = GetGfxDeviceCaps().maxTexUnits < kUnitCount ? GetGfxDeviceCaps().maxTexUnits : kUnitCount;
    // The texture is unbound through the dimension it was recorded with, because each texture
    // target of a unit has its own binding.
    for (int i = 0; i < units; ++i)
        if (m_Units[i].texture == name)
            BindTextureToUnit(i, 0, static_cast<int>(m_Units[i].dimension));
    if (active < kUnitCount)
        ActiveTexture(static_cast<int>(active));
    GLCALL(glDeleteTextures)(1, &name);
    name = kGLNameInvalid;
}

void GLStateCacheGLES::DrawArrays(GfxPrimitiveType topology, int first, int count, int instances)
{
    // GL accepts only GL_PATCHES while a tessellation program is in use, so the topology passed in
    // is then ignored.
    const GLenum mode = m_ProgramTessellation ? GL_PATCHES : GLTopology(topology);
    // An instance count of 0 or 1 takes the plain call and draws once. Without hasInstancing a
    // higher count also draws only once.
    if (instances > 1 && GetGfxDeviceCaps().hasInstancing)
        GLCALL(glDrawArraysInstanced)(mode, first, count, instances);
    else
        GLCALL(glDrawArrays)(mode, first, count);
}

void GLStateCacheGLES::DrawElements(GfxPrimitiveType topology, uintptr_t byteOffset, int count, int baseVertex, int instances)
{
    const GLenum mode = m_ProgramTessellation ? GL_PATCHES : GLTopology(topology);
    // A byte offset into the bound index buffer, not an index number. Indices are always 16 bits
    // here, so starting at index 100 means passing 200.
    const void* indices = reinterpret_cast<const void*>(byteOffset);
    const bool instanced = instances > 1 && GetGfxDeviceCaps().hasInstancing;
    // The base vertex takes effect only where glDrawElementsBaseVertex was loaded; the plain calls
    // below do not carry it.
    if (baseVertex != 0 && m_GL.Entry(kGL_glDrawElementsBaseVertex))
    {
        if (instanced)
            GLCALL(glDrawElementsInstancedBaseVertex)(mode, count, GL_UNSIGNED_SHORT, indices, instances, baseVertex);
        else
            GLCALL(glDrawElementsBaseVertex)(mode, count, GL_UNSIGNED_SHORT, indices, baseVertex);
    }
    else if (instanced)
        GLCALL(glDrawElementsInstanced)(mode, count, GL_UNSIGNED_SHORT, indices, instances);
    else
        GLCALL(glDrawElements)(mode, count, GL_UNSIGNED_SHORT, indices);
}

void GLStateCacheGLES::DrawTransformFeedback(GfxPrimitiveType topology, int count)
{
    // GL refuses to begin unless a program is in use and the buffers it writes to are bound, so
    // BindTransformFeedbackBufferBase has to come earlier.
    GLCALL(glBeginTransformFeedback)(GLTopology(topology));
    DrawArrays(topology, 0, count, 1);
    GLCALL(glEndTransformFeedback)();
}

void GLStateCacheGLES::Clear(uint32_t mask, const float color[4], bool alphaOnly, int stencil, float depth)
{
    if (mask == 0)
        return;
    // glClear obeys the colour mask, so closing red, green and blue leaves only alpha to be
    // written.
    if (alphaOnly)
        GLCALL(glColorMask)(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    // The colour is read only when the colour bit is set; without it the pointer is not used.
    if (mask & GL_COLOR_BUFFER_BIT)
        GLCALL(glClearColor)(color[0], color[1], color[2], color[3]);
    // glClear also obeys the depth and stencil write masks, which this method leaves alone.
    // ResetState closes the depth mask, so it must be opened before a depth clear has an effect.
    if (mask & GL_DEPTH_BUFFER_BIT)
    {
        if (m_GL.Entry(kGL_glClearDepthf))
            GLCALL(glClearDepthf)(depth);
        else if (m_GL.Entry(kGL_glClearDepth))
            GLCALL(glClearDepth)(depth);
    }
    if (mask & GL_STENCIL_BUFFER_BIT)
        GLCALL(glClearStencil)(stencil);
    GLCALL(glClear)(mask);
    // Opens all four channels instead of restoring an earlier mask, so a caller that uses another
    // mask must set it again.
    if (alphaOnly)
        GLCALL(glColorMask)(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void GLStateCacheGLES::SetDrawBuffers(int count, const uint32_t* attachments)
{
    // ES has no glDrawBuffer, so even a single attachment goes through the list form there. On
    // desktop a count of 0 or 1 reads attachments[0], so the array needs at least one element.
    if (count > 1 || IsESLevel(m_GL.GetContextLevel()))
    {
        if (m_GL.Entry(kGL_glDrawBuffers))
            GLCALL(glDrawBuffers)(count, attachments);
    }
    else if (m_GL.Entry(kGL_glDrawBuffer))
        GLCALL(glDrawBuffer)(attachments[0]);
}

void GLStateCacheGLES::ResetState(uint32_t defaultFramebuffer)
{
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    const int level = m_GL.GetContextLevel();
    const bool es3 = level >= 2;
    // The copy targets do not exist on ES 2, so level 1 updates buffers through slot 1, the array
    // buffer. Higher levels use slot 2 and leave the array binding undisturbed.
    m_UpdateTarget = es3 ? 2 : 1;

    // With caching off the setters below call the driver whatever the old copies say. This matters
    // because those copies may describe a lost context.
    m_Caching = false;
    m_Enabled = 0;
    Disable(kGLCapDepthTest);
    Disable(kGLCapBlend);
    Disable(kGLCapAlphaToCoverage);
    Disable(kGLCapStencilTest);
    Disable(kGLCapPolygonOffsetFill);
    Disable(kGLCapScissorTest);
    // The switch exists only where the capability says so; elsewhere the call would raise
    // GL_INVALID_ENUM.
    if (caps.canToggleSRGBWrite)
        Disable(kGLCapFramebufferSRGB);
    Enable(kGLCapDither);
    // The multisample and seamless-cube switches belong to desktop GL, hence the level test on
    // both.
    if (level >= 6 && caps.hasMSAARenderTargets)
        Enable(kGLCapMultisample);
    if (level >= 6)
        Enable(kGLCapSeamlessCube);

    GLCALL(glDepthFunc)(GL_NEVER);
    GLCALL(glDepthMask)(GL_FALSE);
    GLCALL(glColorMask)(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLCALL(glBlendFuncSeparate)(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    GLCALL(glBlendEquationSeparate)(GL_FUNC_ADD, GL_FUNC_ADD);
    for (GLenum face : {GL_FRONT, GL_BACK})
    {
        GLCALL(glStencilFuncSeparate)(face, GL_ALWAYS, 0, 255);
        GLCALL(glStencilOpSeparate)(face, GL_KEEP, GL_KEEP, GL_KEEP);
    }
    GLCALL(glStencilMask)(255);
    // Together with the reference below, this makes the next SetStencilState with a real state
    // differ from the copy and reach the driver.
    m_StencilIdentity = nullptr;
    m_StencilReference = kGLNameInvalid;

    SetCullMode(2);
    // GL itself starts with counter-clockwise front faces, so this must be set explicitly. It
    // decides which side the cull mode above removes.
    GLCALL(glFrontFace)(GL_CW);
    SetWireframe(false);

    const int units = caps.maxTexUnits < kUnitCount ? caps.maxTexUnits : kUnitCount;
    // Marks all samplers as unknown first. Only units really unbound below get 0, so on the others
    // the first BindSampler is not skipped.
    for (Unit& u : m_Units)
        u.sampler = kGLNameInvalid;
    if (es3 && m_GL.Entry(kGL_glBindSampler))
        for (int i = 0; i < units; ++i)
        {
            GLCALL(glBindSampler)(i, 0);
            m_Units[i].sampler = 0;
        }

    // Unknown until proven otherwise: slots that are not unbound below keep kGLNameInvalid, so
    // their first real bind goes through.
    for (uint32_t& b : m_Buffers)
        b = kGLNameInvalid;
    GLCALL(glBindBuffer)(GL_ARRAY_BUFFER, 0);
    GLCALL(glBindBuffer)(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_Buffers[0] = m_Buffers[1] = 0;
    if (es3)
    {
        GLCALL(glBindBuffer)(GL_COPY_READ_BUFFER, 0);
        GLCALL(glBindBuffer)(GL_COPY_WRITE_BUFFER, 0);
        m_Buffers[2] = m_Buffers[3] = 0;
        // The uniform slots are only marked unknown, without a driver call, while the
        // transform-feedback slots are really unbound and can be recorded as 0.
        for (int s = 0; s < kUniformSlots; ++s)
            m_UniformSlots[s] = kGLNameInvalid;
        for (int s = 0; s < kFeedbackSlots; ++s)
        {
            m_FeedbackSlots[s] = 0;
            GLCALL(glBindBufferBase)(GL_TRANSFORM_FEEDBACK_BUFFER, s, 0);
        }
    }
    else
    {
        // These binding points do not exist at this level. With 0 in the copies, DeleteBuffer
        // finds no match and makes no call for them.
        std::memset(m_UniformSlots, 0, sizeof(m_UniformSlots));
        std::memset(m_FeedbackSlots, 0, sizeof(m_FeedbackSlots));
    }
    if (caps.hasCompute)
    {
        for (int s = 0; s < kStorageSlots; ++s)
            m_StorageSlots[s] = kGLNameInvalid;
        for (int s = 0; s < kCounterSlots; ++s)
            m_CounterSlots[s] = kGLNameInvalid;
        GLCALL(glBindBuffer)(GL_DISPATCH_INDIRECT_BUFFER, 0);
        GLCALL(glBindBuffer)(GL_DRAW_INDIRECT_BUFFER, 0);
        // Slots 6 and 7 are the two indirect buffers just unbound. The order of slots must agree
        // with the BufferTarget translation.
        m_Buffers[6] = m_Buffers[7] = 0;
    }
    else
    {
        std::memset(m_StorageSlots, 0, sizeof(m_StorageSlots));
        std::memset(m_CounterSlots, 0, sizeof(m_CounterSlots));
    }

    m_Program = 0;
    m_ProgramTessellation = false;
    GLCALL(glUseProgram)(0);
    // No unit counts as active until the loop has set one.
    m_ActiveUnit = kGLNameInvalid;
    // Runs downwards so that unit 0 is the active one at the end, as in a fresh context.
    for (int unit = units - 1; unit >= 0; --unit)
    {
        m_Units[unit].texture = 0;
        BindTextureToUnit(unit, 0, kTexDim2D);
    }

    // ES 2 does not have this parameter without an extension.
    if (es3)
        GLCALL(glPixelStorei)(GL_UNPACK_ROW_LENGTH, 0);
    // Rows are tightly packed in both directions. With GL's default of 4, a row of five one-byte
    // pixels would be taken as 8 bytes long instead of 5.
    GLCALL(glPixelStorei)(GL_PACK_ALIGNMENT, 1);
    GLCALL(glPixelStorei)(GL_UNPACK_ALIGNMENT, 1);

    // BindFramebuffer compares even while caching is off, so the copies must be made invalid here
    // or the binds below could be skipped.
    m_Framebuffer[0] = m_Framebuffer[1] = kGLNameInvalid;
    BindFramebuffer(0, defaultFramebuffer);
    if (HasSeparateTargets(level))
        BindFramebuffer(1, defaultFramebuffer);

    // One vertex array of our own on ES 3 (client-side arrays are never used).
    if (es3 && m_GL.Entry(kGL_glGenVertexArrays))
    {
        // The vertex array is reused across resets. If the name is no longer known to the driver,
        // as after a new context, another one is created.
        if (m_DefaultVertexArray == 0 || !GLCALL(glIsVertexArray)(m_DefaultVertexArray))
            GLCALL(glGenVertexArrays)(1, &m_DefaultVertexArray);
        m_VertexArray = m_DefaultVertexArray;
        // Must be bound before the attributes are disabled below, because their enabled state
        // belongs to the bound vertex array.
        GLCALL(glBindVertexArray)(m_DefaultVertexArray);
    }

    // A limit of 0 or less, or one at or above kAttributeCount, falls back to kAttributeCount, so
    // the loop never passes the size of the record array.
    const int attributes = caps.maxVertexAttribs > 0 && caps.maxVertexAttribs < kAttributeCount ? caps.maxVertexAttribs : kAttributeCount;
    for (int i = 0; i < attributes; ++i)
        GLCALL(glDisableVertexAttribArray)(i);
    m_AttributeMask = 0;
    for (Attribute& a : m_Attributes)
        a = Attribute();

    // Turned on last, when each copy either matches the driver or is marked unknown. Turned on
    // earlier, it could have let stale copies suppress the calls above.
    m_Caching = true;
}

#pragma once
// Draws committed command buffers with OpenGL ES on a context of its own, made on the
// GPU timeline thread, so that pixels land in the textures' bytes as a GPU's would.
//
// What it takes of the shading dialect (see Library): an entry's text is GLSL ES 3.00
// whose clip space is Metal's (depth 0 to 1, y up); vertex inputs use
// `layout(location = n)`; buffer argument n is the std140 uniform block `vbuffer_n`
// (vertex stage) or `fbuffer_n` (fragment stage), whose members are vec4 and mat4 so
// that the two layouts agree; texture argument n is `uniform sampler2D vtexture_n` or
// `ftexture_n`, sampled with the sampler bound at the same index. Buffer and texture
// arguments above 15 are not drawn here. Colour targets of 32-bit formats (RGBA8,
// BGRA8) are drawn; other targets are left as they are, a depth attachment is a
// renderbuffer of the pass. Blit commands work on the textures' bytes.
#include <memory>

#include "Platform/Metal/Metal.h"

namespace mtl
{
class GLESExecutor : public Executor
{
public:
    GLESExecutor();
    ~GLESExecutor() override;
    void Execute(CommandBuffer& buffer) override;
    void TimelineEnding() override;
    // Whether OpenGL ES could be had (known after the first buffer ran).
    bool IsAvailable() const;

    struct State;

private:
    std::unique_ptr<State> m_State;
};

// The blit commands on the CPU bytes of buffers and textures (both executors use it).
void ExecuteBlitCommand(const Command& command);
}

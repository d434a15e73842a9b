// Immediate-mode drawing of the base device: vertices are gathered in a fixed
// 88-byte layout and drawn once per 768 vertices or at the primitive's end.
#include <cmath>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceInternal.h"

// These offsets must match the ImmediateVertex struct byte for byte, because whole structs are
// copied into the buffer and its size is used as the stride. Position takes bytes 0-11, normal
// 12-23, the four colour floats 24-39, and the texture coordinates start at 40, 52, 64 and 76, so
// the last one ends at 88.
ChannelLayout GetImmediateChannelLayout()
{
    ChannelLayout l;
    auto set = [&](int c, uint8_t offset, uint8_t dim) { l.channels[c] = {0, offset, kChannelFormatFloat, dim}; };
    set(kShaderChannelVertex, 0, 3);
    set(kShaderChannelNormal, 12, 3);
    set(kShaderChannelColor, 24, 4);
    for (int i = 0; i < 4; ++i)
        set(kShaderChannelTexCoord0 + i, static_cast<uint8_t>(40 + 12 * i), 3);
    return l;
}

// The default assignments are used by ImmediateBegin when its caller passes none. They map each
// channel to one of two sets of attribute slots, chosen once here.
ImmediateModeState::ImmediateModeState(bool dynamicVBO, bool genericAttributes) : useDynamicVBO(dynamicVBO)
{
    const int base = genericAttributes ? 12 : 0;
    if (genericAttributes)
    {
        AssignChannel(defaultAssignments, kShaderChannelVertex, 12);
        AssignChannel(defaultAssignments, kShaderChannelNormal, 13);
        AssignChannel(defaultAssignments, kShaderChannelColor, 14);
    }
    else
    {
        AssignChannel(defaultAssignments, kShaderChannelVertex, 0);
        AssignChannel(defaultAssignments, kShaderChannelNormal, 2);
        AssignChannel(defaultAssignments, kShaderChannelColor, 1);
    }
    // With generic attributes the four coordinate sets land on slots 15-18, right after position,
    // normal and colour at 12-14. Otherwise they take slots 4-7.
    for (int n = 0; n < 4; ++n)
        AssignChannel(defaultAssignments, kShaderChannelTexCoord0 + n, (genericAttributes ? base + 3 : 4) + n);
    ResetAttributes();
    savedVertex = current;
}

// Everything becomes zero except the colour, which becomes opaque white, so a primitive that sets
// no colour is drawn unmodulated.
void ImmediateModeState::ResetAttributes()
{
    std::memset(&current, 0, sizeof(current));
    for (float& c : current.color)
        c = 1.0f;
}

// Opens memory for one batch and leaves its address in writePointer. A null pointer means no batch
// is open, and the other methods test exactly that. The primitive type must be set before this
// call, since the dynamic chunk is requested with it.
bool GfxDevice::StartImmediateWrite()
{
    ImmediateModeState& s = *m_Immediate;
    if (s.useDynamicVBO)
    {
        if (GetDynamicVBO().GetChunk(sizeof(::ImmediateVertex), kImmediateBatchVertices, 0, s.primitiveType, s.chunk))
            s.writePointer = static_cast<uint8_t*>(s.chunk.vertexData);
        else
            s.writePointer = nullptr;
    }
    else
        s.writePointer = static_cast<uint8_t*>(BeginBufferWrite(s.vertexBuffer, 0, 0));
    return s.writePointer != nullptr;
}

// Starts a primitive. If the write cannot be opened, writePointer stays null, so the following
// vertices are dropped and ImmediateEnd does nothing.
void GfxDevice::ImmediateBegin(GfxPrimitiveType type, const ChannelAssignments* assignments)
{
    if (!m_Immediate)
        return;
    ImmediateModeState& s = *m_Immediate;
    // A primitive is still open, so this call is ignored and the vertices go on joining the open
    // one.
    if (s.writePointer)
        return;
    // The vertex buffer is created on first use and then kept for later primitives. The null data
    // pointer only gives it its size; the contents arrive through BeginBufferWrite.
    if (!s.useDynamicVBO && !s.vertexBuffer)
    {
        s.vertexBuffer = CreateVertexBuffer();
        if (!s.vertexBuffer)
            return;
        UpdateBuffer(s.vertexBuffer, GfxBuffer::kDynamic, 1, kImmediateVertexBufferBytes, nullptr, 0);
    }
    s.assignments = assignments ? *assignments : s.defaultAssignments;
    s.primitiveType = type;
    s.vertexCount = 0;
    StartImmediateWrite();
    // Attributes set before ImmediateBegin are lost here, so colour, normal and texture
    // coordinates must be set after it.
    s.ResetAttributes();
}

// Completes the current vertex with a position and appends it. The other attributes stay in place,
// so one ImmediateColor call covers all vertices up to the next one.
void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    if (!m_Immediate || !m_Immediate->writePointer)
        return;
    ImmediateModeState& s = *m_Immediate;
    s.current.position[0] = x;
    s.current.position[1] = y;
    s.current.position[2] = z;
    std::memcpy(s.writePointer, &s.current, sizeof(::ImmediateVertex));
    s.writePointer += sizeof(::ImmediateVertex);
    ++s.vertexCount;
    // A strip needs its last two vertices again in the next batch. The 767th is kept here; the
    // 768th is still in s.current when the batch is flushed.
    if (s.vertexCount == kImmediateBatchVertices - 1 && s.primitiveType == kPrimitiveTriangleStrip)
        s.savedVertex = s.current;
    // 768 divides by 2, 3 and 4, so a batch of lines, triangles or quads ends on a whole primitive
    // and needs nothing carried over.
    if (s.vertexCount == kImmediateBatchVertices)
    {
        FlushImmediate();
        if (StartImmediateWrite() && s.primitiveType == kPrimitiveTriangleStrip)
        {
            // The new batch starts with vertices 767 and 768 of the old one, so the next vertex
            // forms the triangle that spans the two. Each batch therefore starts an even number of
            // vertices into the strip, which keeps the alternating winding in step.
            std::memcpy(s.writePointer, &s.savedVertex, sizeof(::ImmediateVertex));
            std::memcpy(s.writePointer + sizeof(::ImmediateVertex), &s.current, sizeof(::ImmediateVertex));
            s.writePointer += 2 * sizeof(::ImmediateVertex);
            s.vertexCount = 2;
        }
    }
}

// Changes the pending vertex, not those already written; the value is used from the next
// ImmediateVertex on.
void GfxDevice::ImmediateNormal(float x, float y, float z)
{
    if (!m_Immediate)
        return;
    float* n = m_Immediate->current.normal;
    n[0] = x, n[1] = y, n[2] = z;
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    if (!m_Immediate)
        return;
    float* c = m_Immediate->current.color;
    c[0] = r, c[1] = g, c[2] = b, c[3] = a;
}

void GfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    for (int unit = 0; unit < 4; ++unit)
        ImmediateTexCoord(unit, x, y, z);
}

// Units outside 0-3 are ignored, which keeps the write inside the four texCoords entries.
void GfxDevice::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (!m_Immediate || unit < 0 || unit > 3)
        return;
    float* t = m_Immediate->current.texCoords[unit];
    t[0] = x, t[1] = y, t[2] = z;
}

// Flushes even when the last batch is empty, because an open chunk or buffer write still has to be
// closed.
void GfxDevice::ImmediateEnd()
{
    if (m_Immediate && m_Immediate->writePointer)
        FlushImmediate();
}

// Closes the open write, draws what it holds and marks the batch as closed. The caller must have
// checked that a batch is open.
void GfxDevice::FlushImmediate()
{
    ImmediateModeState& s = *m_Immediate;
    const int n = s.vertexCount;
    int primitives = 0;
    // Integer division drops incomplete primitives: 10 quad vertices give 2 quads. Strips can give
    // zero or less, as 2 vertices of a triangle strip give 0 and an empty line strip gives -1, so
    // the draws below require a positive count.
    switch (s.primitiveType)
    {
        case kPrimitiveTriangles: primitives = n / 3; break;
        case kPrimitiveTriangleStrip: primitives = n - 2; break;
        case kPrimitiveQuads: primitives = n / 4; break;
        case kPrimitiveLines: primitives = n / 2; break;
        case kPrimitiveLineStrip: primitives = n - 1; break;
        case kPrimitivePoints: primitives = n; break;
    }
    // The declaration covers the channels the assignments read.
    ChannelLayout layout = GetImmediateChannelLayout();
    // Channels the assignments leave out are cleared, while the others keep their offsets in the
    // 88-byte vertex.
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (!(s.assignments.channelMask & (1u << c)))
            layout.channels[c] = ChannelLayout::Channel();
    VertexDeclaration* declaration = GetVertexDeclaration(layout);

    if (s.useDynamicVBO)
    {
        DynamicVBO& vbo = GetDynamicVBO();
        // The release comes before the draw because it tells the dynamic VBO how many vertices
        // were written. It also runs when nothing is drawn, so each chunk obtained is given back.
        vbo.ReleaseChunk(s.chunk, static_cast<uint32_t>(n), 0);
        if (primitives > 0)
            vbo.DrawChunk(s.chunk, s.assignments, s.assignments.channelMask, declaration);
        s.chunk.Reset();
    }
    else
    {
        EndBufferWrite(s.vertexBuffer, static_cast<size_t>(n) * sizeof(::ImmediateVertex));
        if (primitives > 0)
        {
            IndexBuffer* indices = nullptr;
            DrawBuffersRange range;
            range.topology = s.primitiveType;
            range.vertexCount = static_cast<uint32_t>(n);
            if (s.primitiveType == kPrimitiveQuads && !GetGfxDeviceCaps().hasNativeQuads)
            {
                // The index pattern is the same for every batch, so it is built once and reused.
                if (!s.quadIndexBuffer)
                {
                    s.quadIndexBuffer = CreateIndexBuffer();
                    if (s.quadIndexBuffer)
                    {
                        uint16_t data[kImmediateQuadIndexCount];
                        for (int q = 0; q < kImmediateQuadCount; ++q)
                        {
                            const uint16_t b = static_cast<uint16_t>(4 * q);
                            // Each quad becomes two triangles that share corner b: quad 0 gives
                            // 1,2,0 and 2,3,0, quad 1 gives 5,6,4 and 6,7,4.
                            const uint16_t quad[6] = {static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2), b,
                                                      static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3), b};
                            std::memcpy(&data[6 * q], quad, sizeof(quad));
                        }
                        UpdateBuffer(s.quadIndexBuffer, GfxBuffer::kStatic, 1, sizeof(data), data, 0);
                    }
                }
                indices = s.quadIndexBuffer;
                range.topology = kPrimitiveTriangles;
                range.indexCount = static_cast<uint32_t>(n / 4 * 6);
            }
            // Without an index buffer the quads cannot be drawn as triangles.
            if (range.topology != kPrimitiveQuads || GetGfxDeviceCaps().hasNativeQuads)
            {
                VertexStreamSource stream;
                stream.buffer = s.vertexBuffer;
                stream.stride = sizeof(::ImmediateVertex);
                DrawBuffers(indices, &stream, 1, &range, 1, declaration, s.assignments);
            }
        }
    }
    // Clearing the pointer lets ImmediateBegin accept a new primitive and makes stray vertices
    // harmless until then.
    s.writePointer = nullptr;
    s.vertexCount = 0;
}

// Draws a solid centred on x, y, z with the default assignments: shape 0 is a cube, shape 1 a
// dodecahedron. Another value draws nothing and logs an error.
void GfxDevice::ImmediateShape(int shape, float x, float y, float z, float size)
{
    if (shape == 0)
    {
        // Four corners per face in units of size, so the cube's edges are 2 * size long.
        static const int8_t kCube[24][3] = {
            {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1},    // z-
            {-1, -1, 1}, {1, -1, 1},   {1, 1, 1},   {-1, 1, 1},    // z+
            {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1},    // x-
            {1, -1, -1}, {1, 1, -1},   {1, 1, 1},   {1, -1, 1},    // x+
            {-1, -1, -1}, {1, -1, -1}, {1, -1, 1},  {-1, -1, 1},   // y-
            {1, 1, -1},  {-1, 1, -1},  {-1, 1, 1},  {1, 1, 1}};    // y+
        ImmediateBegin(kPrimitiveQuads, nullptr);
        ImmediateNormal(0, 0, 0);
        for (const int8_t* c : kCube)
            ImmediateVertex(x + c[0] * size, y + c[1] * size, z + c[2] * size);
        ImmediateEnd();
        return;
    }
    if (shape == 1)
    {
        // Corners on four rings (circumradius 1), then twelve pentagons.
        float corners[20][3];
        // Each ring is height, radius and starting angle in degrees. The two lower rings are
        // turned by 36 degrees, half of the 72-degree step between corners.
        const float kRings[4][3] = {{0.795f, 0.607f, 0.0f}, {0.188f, 0.982f, 0.0f}, {-0.188f, 0.982f, 36.0f}, {-0.795f, 0.607f, 36.0f}};
        for (int r = 0; r < 4; ++r)
            for (int i = 0; i < 5; ++i)
            {
                const float a = (kRings[r][2] + 72.0f * i) * 3.14159265f / 180.0f;
                float* c = corners[r * 5 + i];
                c[0] = kRings[r][1] * std::cos(a);
                c[1] = kRings[r][1] * std::sin(a);
                c[2] = kRings[r][0];
            }
        // Ring indices: top 0-4, upper 5-9, lower 10-14, bottom 15-19.
        int faces[12][5];
        int f = 0;
        faces[f][0] = 0, faces[f][1] = 1, faces[f][2] = 2, faces[f][3] = 3, faces[f][4] = 4, ++f;
        for (int i = 0; i < 5; ++i, ++f)
        {
            const int j = (i + 1) % 5;
            const int k = (i + 4) % 5;
            // A side face joins two top corners, two upper ones and one lower one. For i = 0, k is
            // 4 and the face is 0, 5, 14, 9, 4.
            faces[f][0] = i, faces[f][1] = 5 + i, faces[f][2] = 10 + k, faces[f][3] = 5 + k, faces[f][4] = k;
            (void)j;
        }
        for (int i = 0; i < 5; ++i, ++f)
        {
            const int j = (i + 1) % 5;
            // The mirrored case, with two bottom corners, two lower ones and one upper one: i = 0
            // gives 15, 10, 6, 11, 16.
            faces[f][0] = 15 + i, faces[f][1] = 10 + i, faces[f][2] = 5 + j, faces[f][3] = 10 + j, faces[f][4] = 15 + j;
        }
        faces[f][0] = 19, faces[f][1] = 18, faces[f][2] = 17, faces[f][3] = 16, faces[f][4] = 15;
        // The top face lies at height 0.795, and 0.795 * 1.258408 is about 1, so the faces end up
        // about size away from the centre, like those of the cube.
        const float scale = 1.258408f * size;
        ImmediateBegin(kPrimitiveTriangles, nullptr);
        ImmediateNormal(0, 0, 0);
        // Each pentagon is a fan of three triangles around its first corner, 108 vertices in all,
        // which fits in one batch.
        for (const int* face : faces)
            for (int t = 1; t <= 3; ++t)
                for (int v : {face[0], face[t], face[t + 1]})
                    ImmediateVertex(x + corners[v][0] * scale, y + corners[v][1] * scale, z + corners[v][2] * scale);
        ImmediateEnd();
        return;
    }
    ErrorString("Unknown ImmediateShape");
}

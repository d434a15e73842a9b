/*
 * Feeds named values to a program and draws a quad with it over the whole target. PropertyValues
 * is the lookup that GpuProgramParameters reads to fill a value buffer; ProgramQuad passes that
 * buffer to the device together with the program, then draws from buffers filled in its
 * constructor. SetProgram must come before Draw, since Draw uses whatever program is current. The
 * transforms are device state set once at construction.
 */
#pragma once
// What the program tests share: material values looked up by name, and a
// full-target quad in the device's own buffers drawn through one program.
#include <map>
#include <vector>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

namespace glestest
{
    struct PropertyValues : ShaderPropertyLookup
    {
        std::map<int32_t, std::vector<float>> values;
        std::map<int32_t, TextureID> textures;
        // An unlisted name returns a default Value. Otherwise data points into the map's own
        // vector, so the entry must not change while it is in use. The vector's length is not
        // passed on: it must hold as many floats as the reader takes.
        Value FindValue(int, int32_t nameID) const override
        {
            auto it = values.find(nameID);
            Value v;
            if (it != values.end())
            {
                v.data = it->second.data();
                v.count = 1;
                v.source = kPropertyFromSheet;
            }
            return v;
        }
        Texture FindTexture(int32_t nameID, int) const override
        {
            Texture t;
            auto it = textures.find(nameID);
            if (it != textures.end())
            {
                t.textureID = it->second;
                t.source = kPropertyFromSheet;
            }
            return t;
        }
        Value FindBuffer(int32_t) const override { return Value(); }
    };

    // Positions in clip space (identity transforms), with texture coordinates when asked;
    // clockwise, the engine's front faces.
    class ProgramQuad
    {
    public:
        ProgramQuad(GfxDeviceGLES& device, bool texcoords) : m_Device(device)
        {
            const float plain[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
            // Five floats per vertex, position then coordinates: 20 bytes, with the coordinates at
            // byte 12. v is 0 at the bottom, so the first row of texels lands on the bottom half.
            const float textured[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1, -1, 1, 0, 0, 1};
            // Triangle 0, 2, 1 runs bottom left, top right, bottom right, which is clockwise; 0,
            // 3, 2 keeps the same winding.
            const uint16_t indices[] = {0, 2, 1, 0, 3, 2};
            m_Vertices = device.CreateVertexBuffer();
            m_Indices = device.CreateIndexBuffer();
            device.UpdateBuffer(m_Vertices, GfxBuffer::kStatic, 0, texcoords ? sizeof(textured) : sizeof(plain), texcoords ? textured : plain, 0);
            device.UpdateBuffer(m_Indices, GfxBuffer::kStatic, 0, sizeof(indices), indices, 0);
            ChannelLayout layout;
            layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
            if (texcoords)
                layout.channels[kShaderChannelTexCoord0] = {0, 12, kChannelFormatFloat, 2};
            m_Declaration = device.GetVertexDeclaration(layout);
            m_Stream = VertexStreamSource{m_Vertices, texcoords ? 20u : 12u};
            m_Range.indexCount = 6;
            m_Range.vertexCount = 4;
            device.SetWorldMatrix(Matrix4x4f::identity);
            device.SetViewMatrix(Matrix4x4f::identity);
            device.SetProjectionMatrix(Matrix4x4f::identity);
        }
        // Uses the stored device reference, so the quad must be destroyed before the device.
        ~ProgramQuad()
        {
            m_Device.DeleteBuffer(m_Vertices);
            m_Device.DeleteBuffer(m_Indices);
        }
        // A copy would delete the same two buffers a second time.
        ProgramQuad(const ProgramQuad&) = delete;
        ProgramQuad& operator=(const ProgramQuad&) = delete;

        // The program's values as the material system would hand them over.
        void SetProgram(GpuProgram& program, const GpuProgramParameters& params, const std::vector<uint8_t>& values)
        {
            // One program object fills the first stage slot; the remaining slots are null in all
            // three arrays.
            GpuProgram* programs[kShaderStageCount] = {&program};
            const GpuProgramParameters* paramSets[kShaderStageCount] = {&params};
            const uint8_t* buffers[kShaderStageCount] = {values.data()};
            m_Device.SetShadersThreadable(programs, paramSets, buffers);
        }
        // The channels must be those filled in when the current program was created, because they
        // say which vertex channel feeds each input.
        void Draw(const ChannelAssignments& channels)
        {
            m_Device.DrawBuffers(m_Indices, &m_Stream, 1, &m_Range, 1, m_Declaration, channels);
        }

    private:
        GfxDeviceGLES& m_Device;
        VertexBuffer* m_Vertices = nullptr;
        IndexBuffer* m_Indices = nullptr;
        VertexDeclaration* m_Declaration = nullptr;
        VertexStreamSource m_Stream{};
        DrawBuffersRange m_Range;
    };
}

/*
 * Converts a per-shader list of variants between keyword sets in memory and a stored text form,
 * and warms those variants up by drawing with them. Transfer picks one of three paths at compile
 * time from the transfer type: remapping visits the shader references, reading rebuilds m_Shaders
 * from the text form, and writing builds the text form from m_Shaders. WarmUp walks the same map,
 * looks for a pass that fits the variant, applies it and draws one triangle. m_WarmedUp ties the
 * two together: WarmUp returns at once when it is set, and a read clears it.
 */
#include "Runtime/Shaders/ShaderVariantCollection.h"

#include <cstring>
#include <string>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"

namespace
{
    struct VariantInfo
    {
        core::string keywords;
        int32_t passType = 0;
        static const char* GetTypeString() { return "VariantInfo"; }
        template <class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(keywords, "keywords");
            transfer.Transfer(passType, "passType");
        }
    };
    struct ShaderInfo
    {
        std::vector<VariantInfo> variants;
        static const char* GetTypeString() { return "ShaderInfo"; }
        template <class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(variants, "variants");
        }
    };

    // The static mesh format with channel mask 159: position, normal, colour, two UV sets, tangent.
    ChannelLayout WarmUpLayout()
    {
        // The offsets run on without gaps: position ends at 12, normal at 24, the packed colour at
        // 28, the UV pairs at 36 and 44, and the tangent at 60. WarmUp passes that 60 to GetChunk
        // and memset, so a change of layout must change both.
        ChannelLayout layout;
        layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelColor] = {0, 24, kChannelFormatColor, 4};
        layout.channels[kShaderChannelTexCoord0] = {0, 28, kChannelFormatFloat, 2};
        layout.channels[kShaderChannelTexCoord1] = {0, 36, kChannelFormatFloat, 2};
        layout.channels[kShaderChannelTangent] = {0, 44, kChannelFormatFloat, 4};
        return layout;
    }
}

template <class TransferFunction>
void ShaderVariantCollection::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    typedef std::map<PPtr<Shader>, ShaderInfo, ReferenceLess> Stored;
    // Remapping touches the references alone, so the variants and m_WarmedUp stay as they are.
    if constexpr (TransferFunction::kIsRemapping)
    {
        // Keys are rewritten in place: the map is not sorted again.
        for (auto& e : m_Shaders)
        {
            PPtr<Shader>& key = const_cast<PPtr<Shader>&>(e.first);
            transfer.Transfer(key, "first");
        }
    }
    else if constexpr (TransferFunction::kIsReading)
    {
        // Reading fills a local map first, then replaces m_Shaders as a whole; old entries are not
        // merged with new ones.
        Stored stored;
        transfer.Transfer(stored, "m_Shaders");
        m_Shaders.clear();
        for (const auto& e : stored)
        {
            std::vector<Variant> variants;
            for (const VariantInfo& v : e.second.variants)
            {
                Variant out;
                KeywordSetFromString(v.keywords.c_str(), out.keywords);
                out.passType = v.passType;
                variants.push_back(out);
            }
            m_Shaders.emplace(e.first, std::move(variants));
        }
        // The new list has not been drawn with yet, so the next WarmUp must run in full.
        m_WarmedUp = false;
    }
    else
    {
        Stored stored;
        for (const auto& e : m_Shaders)
        {
            ShaderInfo info;
            for (const Variant& v : e.second)
            {
                std::string text;
                KeywordSetToString(v.keywords, text);
                info.variants.push_back({core::string(text.c_str()), v.passType});
            }
            stored.emplace(e.first, info);
        }
        transfer.Transfer(stored, "m_Shaders");
    }
}

ORVAN_IMPLEMENT_SERIALIZE(ShaderVariantCollection)

void ShaderVariantCollection::WarmUp()
{
    if (m_WarmedUp)
        return;
    // Set ahead of the early returns, so an empty list or an absent device also counts as warmed
    // up.
    m_WarmedUp = true;
    if (m_Shaders.empty() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Remembers whether the frame was opened here, so that a caller's own frame is never ended by
    // this function.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return;
        }
    }
    DynamicVBOChunkHandle chunk;
    const bool drawable = device.GetRenderer() != kGfxRendererNull && device.GetDynamicVBO().GetChunk(60, 3, 0, kPrimitiveTriangles, chunk);
    if (drawable)
    {
        // Three zeroed vertices coincide, so the triangle has no area and covers no pixel.
        std::memset(chunk.vertexData, 0, 3 * 60);
        device.GetDynamicVBO().ReleaseChunk(chunk, 3, 0);
        // Copies, taken because the loop runs under its own view and projection; all three are put
        // back after it.
        const Matrix4x4f view = device.GetViewMatrix(), projection = device.GetProjectionMatrix(), world = device.GetWorldMatrix();
        Matrix4x4f ortho;
        ortho.SetOrtho(0, 1, 0, 1, -1, 100);
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetProjectionMatrix(ortho);
        VertexDeclaration* declaration = device.GetVertexDeclaration(WarmUpLayout());
        PassRenderContext context;
        if (PassRenderContext* global = GetGlobalPassContext())
            context.properties.CopyFrom(global->properties);
        const int maxLOD = Shader::GetGlobalMaximumLOD();
        for (const auto& entry : m_Shaders)
        {
            Shader* shader = entry.first;
            ShaderLab::RuntimeShader* rs = shader ? shader->GetRuntimeShader() : nullptr;
            if (!rs)
                continue;
            for (const Variant& v : entry.second)
            {
                if (v.passType < 0 || v.passType > 12)
                    continue;
                ShaderLab::Pass* pass = nullptr;
                // Takes the first pass whose light mode equals the pass type, in sub-shader order.
                // With a maximum LOD of 200, a sub-shader of LOD 300 is passed over and one of LOD
                // 100 is searched.
                for (int s = 0; s < rs->GetSubShaderCount() && !pass; ++s)
                {
                    const ShaderLab::SubShader& sub = rs->GetSubShader(s);
                    if (sub.lod > maxLOD)
                        continue;
                    for (int p = 0; p < sub.GetPassCount() && !pass; ++p)
                        if (sub.GetPass(p)->lightMode == v.passType)
                            pass = sub.GetPass(p);
                }
                // The search goes by light mode alone. If its first match is not a normal pass,
                // the variant is skipped and no later pass is tried.
                if (!pass || pass->type != ShaderLab::Pass::kNormal)
                    continue;
                context.keywords = v.keywords;
                if (const ChannelAssignments* channels = pass->ApplyPass(0, rs->defaultProperties, context, shader))
                    device.GetDynamicVBO().DrawChunk(chunk, *channels, 159, declaration);
            }
        }
        device.SetViewMatrix(view);
        device.SetProjectionMatrix(projection);
        device.SetWorldMatrix(world);
    }
    if (beganFrame)
        device.EndFrame();
}

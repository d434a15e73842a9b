/*
 * Builds a RuntimeShader from ShaderLab text in two stages: the parser yields a ParserShader tree,
 * and the converters here walk it from shader to sub-shader to pass to stage programs. A
 * sub-shader, pass or sub-program that cannot be used comes back null and is left out by its
 * caller; after a parse without errors, the shader fails as a whole only when no sub-shader is
 * left. The property handle list of a pass is handed down by reference and filled by its state and
 * its programs alike. CurrentShaderName is shared with the parser, so a nested load has to save
 * and restore it.
 */
#include "Runtime/Shaders/ShaderLabConvert.h"

#include <algorithm>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace ShaderLab
{
namespace
{
    // Messages name the shader by the name its source declares: the one being parsed, else the last parse's.
    const char* NameOf(Shader* shader)
    {
        // The result points into the string that CurrentShaderName returns by reference, so it
        // holds only until a parse renames it; callers format it into a message at once. A single
        // space is what ParseShaderLabSource puts there before the name has been read, so it
        // counts as no name.
        const std::string& parsing = CurrentShaderName();
        if (!parsing.empty() && parsing != " ")
            return parsing.c_str();
        if (shader && shader->GetName()[0] && std::string(shader->GetName()) != " ")
            return shader->GetName();
        return "<unknown shader>";
    }
    // Zero stands for no shader object, since a source can be converted without one.
    int32_t InstanceOf(Shader* shader) { return shader ? shader->GetInstanceID() : 0; }

    // A name of -1 marks a literal, any other name a property that supplies the value: a parsed 2
    // with name -1 becomes (2, -1), while name 42 becomes (0, 42) and the parsed number is
    // dropped.
    FloatOrProperty ToRuntime(const ParserFloat& f) { return f.name == -1 ? FloatOrProperty(f.value, -1) : FloatOrProperty(0, f.name); }

    // The list has to be sorted on entry, because lower_bound finds the slot by binary search.
    // Inserting 5 into {3, 9} gives {3, 5, 9}; inserting 9 again changes nothing.
    void InsertSorted(std::vector<int32_t>& list, int32_t name)
    {
        auto it = std::lower_bound(list.begin(), list.end(), name);
        if (it == list.end() || *it != name)
            list.insert(it, name);
    }

    // Null when there is no global pass context; ConvertPass hands that on as it is.
    const ShaderPropertySheet* GlobalSheet()
    {
        PassRenderContext* context = GetGlobalPassContext();
        return context ? &context->properties : nullptr;
    }

    // Expects pass.tags to be filled already, because the offset rule at the end reads the light
    // mode from them.
    void ConvertPassState(const ParserPass& parsed, Pass& pass)
    {
        const ParserRenderState& s = parsed.state;
        PassState& st = pass.state;
        st.values[kCull] = ToRuntime(s.cull);
        st.values[kOffsetUnits] = ToRuntime(s.offsetUnits);
        st.values[kOffsetFactor] = ToRuntime(s.offsetFactor);
        st.values[kSrcBlend] = ToRuntime(s.srcBlend);
        st.values[kDstBlend] = ToRuntime(s.dstBlend);
        st.values[kSrcBlendAlpha] = ToRuntime(s.srcBlendAlpha);
        st.values[kDstBlendAlpha] = ToRuntime(s.dstBlendAlpha);
        st.values[kColorMask] = ToRuntime(s.colorMask);
        st.values[kAlphaToMask] = ToRuntime(s.alphaToMask);
        st.values[kBlendOp] = ToRuntime(s.blendOp);
        st.values[kBlendOpAlpha] = ToRuntime(s.blendOpAlpha);
        st.values[kZTest] = ToRuntime(s.zTest);
        st.values[kZWrite] = ToRuntime(s.zWrite);
        st.stencilRef = ToRuntime(s.stencilRef);
        // Of the states copied here, the stencil reference is the one whose property also goes
        // into the pass's handle list. The programs add their handles to the same list afterwards.
        if (FastPropertyName::IsPlain(s.stencilRef.name))
            InsertSorted(pass.propertyHandles, s.stencilRef.name);
        st.stencilReadMask = ToRuntime(s.stencilReadMask);
        st.stencilWriteMask = ToRuntime(s.stencilWriteMask);
        for (int i = 0; i < 3; ++i)
        {
            st.stencil[i].comp = ToRuntime(s.stencil[i].comp);
            st.stencil[i].pass = ToRuntime(s.stencil[i].pass);
            st.stencil[i].fail = ToRuntime(s.stencil[i].fail);
            st.stencil[i].zFail = ToRuntime(s.stencil[i].zFail);
        }
        st.gpuProgramID = s.gpuProgramID;
        // Only the literal pair 1, 1 on a shadow caster pass is replaced by 0, 0. Offset 1, 2
        // stays, and so does an offset driven by a property, whose value is not known here.
        const bool unitOffsets = s.offsetFactor.name == -1 && s.offsetUnits.name == -1 && s.offsetFactor.value == 1 && s.offsetUnits.value == 1;
        if (unitOffsets && !pass.tags.empty())
            if (auto it = pass.tags.find(ShaderTagRegistry::kLightMode); it != pass.tags.end() && it->second == ShaderTagRegistry::kShadowCaster)
            {
                st.values[kOffsetUnits] = FloatOrProperty(0);
                st.values[kOffsetFactor] = FloatOrProperty(0);
            }
    }

    // Null means that the pass is to be left out, not that the shader failed: a pass with the
    // Deferred light mode is dropped when the device lacks deferred shading, and the sub-shader
    // carries on without it.
    Pass* ConvertPass(const ParserPass& parsed, Shader* shader)
    {
        static const int32_t kDeferred = ShaderTagRegistry::GetTagId("Deferred");
        if (!GetGfxDeviceCaps().supportsDeferredShading)
            if (auto it = parsed.tags.find(ShaderTagRegistry::kLightMode); it != parsed.tags.end() && it->second == kDeferred)
                return nullptr;
        Pass* pass = new Pass(Pass::kNormal);
        pass->tags = parsed.tags;
        ConvertPassState(parsed, *pass);
        // Lighting On makes this a Vertex pass only where the source gave no light mode of its
        // own.
        if (parsed.state.lighting && !pass->tags.count(ShaderTagRegistry::kLightMode))
            pass->tags[ShaderTagRegistry::kLightMode] = ShaderTagRegistry::kVertex;
        pass->name = parsed.name;
        // Slot 0 stays empty because the parser has no stage for it; slots 1 to 5 are vp, fp, gp,
        // hp and dp. A Program block without any sub-program still yields a list, and so a
        // Program.
        for (int slot = 0; slot < 6; ++slot)
            if (parsed.programs[slot])
            {
                Program* program = CreateProgram(*parsed.programs[slot], slot, pass->state.gpuProgramID, pass->propertyHandles, shader);
                pass->state.SetProgram(slot, program);
                // Drops this function's own reference after the pass state has been given the
                // program; releasing first could destroy it before the hand-over.
                program->Release();
            }
        // Runs once the stages are in, so the state objects that follow are made for the programs
        // that remain.
        pass->state.RemoveUnsupportedSubPrograms();
        pass->state.EnsureStateObjects(0, nullptr, GlobalSheet());
        return pass;
    }

    // A null result drops the whole sub-shader, even if earlier passes converted: one unresolved
    // use-pass is enough. A normal pass that converts to null is merely skipped.
    SubShader* ConvertSubShader(const ParserSubShader& parsed, std::vector<int32_t>& deps, uint32_t flags, ShaderErrors& errors, Shader* shader)
    {
        std::unique_ptr<SubShader> sub(new SubShader);
        for (const auto& base : parsed.passes)
        {
            if (base->kind == ParserBasePass::kNormal)
            {
                if (Pass* p = ConvertPass(static_cast<const ParserPass&>(*base), shader))
                    sub->AddPass(p);
            }
            else if (base->kind == ParserBasePass::kGrab)
            {
                // A grab pass has no render state or programs here; without a texture name,
                // grabTexture keeps its initial value.
                const ParserGrabPass& g = static_cast<const ParserGrabPass&>(*base);
                Pass* p = new Pass(Pass::kGrabPass);
                p->name = g.name;
                p->tags = g.tags;
                if (!g.textureName.empty())
                    p->grabTexture = FastPropertyName::GetOrCreate(g.textureName.c_str());
                sub->AddPass(p);
            }
            else
            {
                const std::string& text = static_cast<const ParserUsePass&>(*base).path;
                // The last slash separates the parts, since shader names hold slashes themselves:
                // "A/B/BASE" means pass BASE of shader A/B. A path without a slash, or with its
                // only slash in front, has no shader part.
                const size_t slash = text.rfind('/');
                if (slash == std::string::npos || slash == 0)
                {
                    errors.AddError("UsePass: unable to separate shader/passname part in '" + text + "'", -1, false);
                    return nullptr;
                }
                const std::string shaderName = text.substr(0, slash), passName = text.substr(slash + 1);
                // Shader names of a use-pass fit 255 characters; a longer one is refused, never cut.
                if (shaderName.size() > 255)
                {
                    errors.AddError("UsePass: shader name too long in '" + text + "'", -1, false);
                    return nullptr;
                }
                // Finding the other shader may load it, and parsing its source overwrites
                // CurrentShaderName. The name is therefore kept as a copy, not a reference, and
                // put back so that later messages still name this shader.
                const std::string saved = CurrentShaderName();
                Shader* other = ScriptMapper::FindShaderForLoad(shaderName, deps, (flags & 1) != 0);
                CurrentShaderName() = saved;
                std::vector<Pass*> found;
                // Only the first sub-shader of the other shader is searched. The passes found
                // there are handed on as pointers in the order found; no match drops this
                // sub-shader without adding an error.
                if (other && other->GetRuntimeShader() && other->GetRuntimeShader()->GetSubShaderCount() > 0)
                    other->GetRuntimeShader()->GetSubShader(0).FindPassesByName(passName, found);
                if (found.empty())
                    return nullptr;
                for (Pass* p : found)
                    sub->AddPass(p);
            }
        }
        for (const auto& kv : parsed.tags)
            sub->tags.emplace(kv.first, kv.second);
        sub->lod = parsed.lod;
        return sub.release();
    }

    RuntimeShader* ConvertParserShader(const ParserShader& parsed, std::vector<int32_t>& deps, uint32_t flags, ShaderErrors& errors, Shader* shader)
    {
        std::unique_ptr<RuntimeShader> rs(new RuntimeShader);
        // A shader cannot serve as its own fallback, so the case is reported and fallbackName
        // stays unset.
        if (parsed.fallback == parsed.name && !parsed.fallback.empty())
            errors.AddError(FormatString("can't fallback to the same shader name '%s'", parsed.fallback.c_str()), 0, true);
        else
            rs->fallbackName = parsed.fallback;
        rs->customEditorName = parsed.customEditor;
        rs->dependencies = parsed.dependencies;
        ShaderPropertySheet& sheet = *rs->defaultProperties;
        for (const ParserProperty& p : parsed.properties)
        {
            int32_t handle = FastPropertyName::GetOrCreate(p.name.c_str());
            // Bit 32 is set by the parser for the Gamma and sRGB attributes; floats and vectors
            // that carry it are stored under the sheet's colour type instead of type 0.
            const bool gamma = (p.flags & 32) != 0;
            switch (p.type)
            {
                // defaults[0] is the value for both types; the limits of a range sit in
                // defaults[1] and [2] and do not reach the sheet.
                case ParserProperty::kFloat:
                case ParserProperty::kRange: sheet.SetFloat(handle, gamma ? int(ShaderPropertySheet::kColor) : 0, p.defaults[0]); break;
                case ParserProperty::kTexture:
                    // A texture property declared twice keeps its first default.
                    if (sheet.FindOffset(handle, ShaderPropertySheet::kTexture) < 0)
                        sheet.AddTexture(handle, p.defaultTexture.c_str(), p.dimension);
                    break;
                case ParserProperty::kVector:
                    sheet.SetVector(handle, Vector4f(p.defaults[0], p.defaults[1], p.defaults[2], p.defaults[3]), gamma ? int(ShaderPropertySheet::kColor) : 0);
                    break;
                default:
                    sheet.SetVector(handle, Vector4f(p.defaults[0], p.defaults[1], p.defaults[2], p.defaults[3]), ShaderPropertySheet::kColor);
                    break;
            }
        }
        for (const auto& ps : parsed.subShaders)
            if (SubShader* s = ConvertSubShader(*ps, deps, flags, errors, shader))
                rs->AddSubShader(s);
        // Comes after the shader's own sub-shaders have been added. The caller counts sub-shaders
        // only after this step, so a shader may still be usable through its fallback.
        rs->ResolveFallback(deps, flags);
        rs->ResolveDependencies(deps, flags);
        return rs.release();
    }
}

// The obsolete types are tested first and so never reach the device query: 1 and 9 to 22 give 2,
// while 8 or 23 gives 1 or 0 depending on the device.
int GetGpuProgramTypeSupport(int type)
{
    if (type == 1 || (type >= 9 && type <= 22))
        return 2;
    return IsGpuProgramTypeUnsupported(type) ? 1 : 0;
}

// Returns null for a variant that cannot be used. A description that points at binary data is
// replaced by the one parsed from the blob, through a recursive call. Property handles are added
// to usedProperties, which the sub-programs of a pass share.
SubProgram* CreateSubProgram(const GpuProgramDescription& parsed, std::vector<int32_t>& usedProperties, Shader* shader)
{
    if (parsed.binaryDataIndex != -1)
    {
        const uint8_t* bytes = nullptr;
        uint32_t size = 0;
        if (!shader || !shader->GetSubProgramBlobEntry(parsed.binaryDataIndex, bytes, size))
            WarningStringObject(FormatString("Failed to find expected binary shader data in '%s'.", NameOf(shader)).c_str(), InstanceOf(shader));
        else
        {
            // The type is peeked before the full parse, so an unusable variant is dropped early
            // and without a message, even an obsolete one. Type 0 does not count as a valid entry
            // and ends in the warning below.
            const uint32_t type = PeekGpuProgramBlobType(bytes, bytes + size);
            if (type != 0 && GetGpuProgramTypeSupport(static_cast<int>(type)) != 0)
                return nullptr;
            std::unique_ptr<GpuProgramDescription> entry(ParseGpuProgramBlob(bytes, bytes + size));
            if (entry && type != 0)
            {
                // Without clearing the index, an entry that carried one would send the recursive
                // call back to the blob instead of to the direct path.
                entry->binaryDataIndex = -1;
                return CreateSubProgram(*entry, usedProperties, shader);
            }
            WarningStringObject(FormatString("Failed to load GpuProgram from binary shader data in '%s'.", NameOf(shader)).c_str(), InstanceOf(shader));
        }
    }
    // Also reached when the blob was missing or unreadable: after the warning, the description
    // from the text is tried as it stands.
    const int support = GetGpuProgramTypeSupport(static_cast<int>(parsed.programType));
    if (support == 2)
        WarningStringObject(FormatString("Failed to create a shader variant in '%s'. You probably have precompiled shader asset from an old Orvan version.",
                                         NameOf(shader))
                                .c_str(),
                            InstanceOf(shader));
    if (support != 0)
        return nullptr;

    SubProgram* sub = new SubProgram(static_cast<int>(parsed.programType), parsed.code, parsed.keywords, CurrentShaderName());
    // Hands over the address of the caller's list, not a copy. In ConvertPass the list is a member
    // of the pass, so it lives on after this call.
    sub->SetPropertyList(&usedProperties);
    GfxDevice* device = GetUncheckedGfxDevice();
    const int renderer = device ? device->GetRenderer() : kGfxRendererNull;
    // For this renderer the program is created at once, and one that is missing or unsupported
    // removes the variant. The others go on without this check.
    if (renderer == 13)
    {
        sub->CreateGpuProgram();
        if (!sub->GetGpuProgram() || !sub->GetGpuProgram()->IsSupported())
        {
            delete sub;
            return nullptr;
        }
    }
    // This renderer takes no channels or parameters from the description, so usedProperties is not
    // sorted here either.
    if (renderer == 15)
        return sub;

    ChannelAssignments& channels = sub->GetChannels();
    // Bindings from the description count only if the sub-program has none yet. Those with a
    // source or target out of range are skipped, and if nothing is left the vertex channel goes to
    // input 0, so the mapping is not empty.
    if (channels.inputMask == 0 && channels.channelMask == 0)
    {
        bool any = false;
        for (int t = 0; t < ChannelBindings::kTargetCount; ++t)
            if (parsed.channels.boundTargets & (1u << t))
            {
                const int source = parsed.channels.sourceForTarget[t];
                if (source >= 0 && source < kShaderChannelCount && t < kVertexInputCount)
                {
                    AssignChannel(channels, source, t);
                    any = true;
                }
            }
        if (!any)
            AssignChannel(channels, kShaderChannelVertex, 0);
    }

    GpuProgramParameters& params = sub->GetParams();
    // Index -1 marks parameters outside any constant buffer; those inside one pass the index of
    // their buffer, in the loop below.
    for (const GpuProgramValueParam& v : parsed.vectorParams)
        params.AddVectorParameter(v.name.c_str(), v.index, v.arraySize, v.dataType, v.dimension, -1, &usedProperties);
    for (const GpuProgramValueParam& m : parsed.matrixParams)
        params.AddMatrixParameter(m.name.c_str(), m.index, m.arraySize, m.dataType, m.dimension, 4, -1, 1, &usedProperties);
    if (!parsed.constantBuffers.empty())
        params.constantBuffers.reserve(params.constantBuffers.size() + parsed.constantBuffers.size());
    for (size_t i = 0; i < parsed.constantBuffers.size(); ++i)
    {
        // The size goes up to the next multiple of 16: 20 becomes 35 & ~15 = 32, and 32 stays 32.
        const GpuProgramConstantBuffer& cb = parsed.constantBuffers[i];
        // The size comes from the file: rounded in 64 bits so a size near the 32-bit limit cannot wrap
        // (a negative one counts as 0).
        const long long rounded = (std::max(static_cast<long long>(cb.size), 0ll) + 15) & ~15ll;
        // A buffer without a binding of the same name keeps -1; among duplicate bindings the first
        // one counts.
        int bind = -1;
        for (const GpuProgramBufferParam& b : parsed.constantBufferBindings)
            if (b.name == cb.name)
            {
                bind = b.bindIndex;
                break;
            }
        static const std::pair<const char*, int> kStereo[] = {{"OrvanStereoGlobals", 1088}, {"OrvanStereoEyeIndex", 16}, {"OrvanDrawCallInfo", 16}};
        bool stereo = false;
        for (const auto& s : kStereo)
        {
            if (cb.name != s.first)
                continue;
            // The rounded size has to match exactly. A declared size of 1081 rounds to 1088 and
            // passes for the first entry; 1072 stays 1072, so the buffer is added as an ordinary
            // one after a warning.
            stereo = rounded == s.second;
            if (!stereo)
                WarningStringObject(FormatString("Expected size of %s constant buffer is %i, but found %lld in shader '%s'. Stereo rendering may not work.",
                                                 s.first, s.second, rounded, NameOf(shader))
                                        .c_str(),
                                    InstanceOf(shader));
        }
        const int index = params.AddConstantBuffer(cb.name.c_str(), bind, static_cast<uint32_t>(rounded), stereo);
        // The device gets the size with a null data pointer. The nameID comes from the entry just
        // added, so this cannot move above AddConstantBuffer.
        if (device)
            device->UpdateConstantBuffer(params.constantBuffers[index].nameID, static_cast<size_t>(rounded), nullptr);
        for (const GpuProgramValueParam& v : cb.vectorParams)
            params.AddVectorParameter(v.name.c_str(), v.index, v.arraySize, v.dataType, v.dimension, index, &usedProperties);
        for (const GpuProgramValueParam& m : cb.matrixParams)
            params.AddMatrixParameter(m.name.c_str(), m.index, m.arraySize, m.dataType, m.dimension, 4, index, 1, &usedProperties);
    }
    for (const GpuProgramTextureParam& t : parsed.textureParams)
        params.AddTextureParameter(t.name.c_str(), t.textureIndex, t.samplerIndex, t.dimension, &usedProperties);
    // Runs after the texture parameters are in, since it counts them. Exceeding the limit only
    // marks the program; the sub-program is still returned.
    if (GpuProgram* program = sub->GetGpuProgram(); program && static_cast<int>(params.textureParams.size()) > GetGfxDeviceCaps().maxTexUnits)
        program->SetExceedsTextureLimit(true);
    for (const GpuProgramBufferParam& b : parsed.bufferParams)
        params.AddBufferParameter(b.name.c_str(), b.bindIndex, &usedProperties, -1, -1);
    params.Finish();
    // The calls above may leave handles out of order or repeated; {7, 3, 7} becomes {3, 7}, the
    // sorted and unique form that InsertSorted relies on too.
    std::sort(usedProperties.begin(), usedProperties.end());
    usedProperties.erase(std::unique(usedProperties.begin(), usedProperties.end()), usedProperties.end());
    return sub;
}

// Variants that cannot be made are left out, so the program may hold fewer than the list has, or
// none, but it is still returned.
Program* CreateProgram(const ParserSubProgramList& subPrograms, int programType, int gpuProgramID, std::vector<int32_t>& usedProperties, Shader* shader)
{
    Program* program = ORVAN_NEW(Program, kMemShader)(static_cast<int>(subPrograms.size()), programType);
    program->sourceProgramID = gpuProgramID;
    for (size_t i = 0; i < subPrograms.size(); ++i)
    {
        SubProgram* sub = CreateSubProgram(*subPrograms[i], usedProperties, shader);
        if (!sub)
            continue;
        // Compiled when the shader's programs are first checked (Shader::GetRuntimeShader): most shaders
        // a start loads are never drawn, and compiling them was a fifth of its work.
        if (program->AddSubProgram(sub) && i == 0)
            program->SetFirstVariant(sub);
    }
    return program;
}

// dependencies is emptied unless bit 0 of flags is set, in which case the entries already there
// are kept. outParserShader is filled whenever parsing gave a tree, even if no runtime shader
// results; after a syntax error it is left untouched.
RuntimeShader* CreateShaderFromSource(const char* text, size_t length, std::vector<int32_t>& dependencies, uint32_t flags,
                                      std::unique_ptr<ParserShader>* outParserShader, ShaderErrors& errors, int rendererType, Shader* shaderObject)
{
    errors.Cleanup();
    if (!(flags & 1))
        dependencies.clear();
    std::unique_ptr<ParserShader> parsed = ParseShaderLabSource(text, length, rendererType, errors);
    if (!parsed)
        return nullptr;
    RuntimeShader* result = nullptr;
    // An error such as an invalid channel binding does not stop the parser, so a tree can exist
    // together with errors; it is not converted then. Errors added during conversion do not cancel
    // the result.
    if (!errors.HasErrors())
    {
        result = ConvertParserShader(*parsed, dependencies, flags, errors, shaderObject);
        if (result->GetSubShaderCount() == 0)
        {
            // Fallback Off in the source suppresses this message, but the result is null all the
            // same.
            if (!parsed->fallbackOff)
                errors.AddError(!shaderObject || shaderObject->IsPersistent()
                                    ? "Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)"
                                    : "Shader is not supported. Are you creating a fixed function shader using Material(string) constructor?",
                                -1, true);
            delete result;
            result = nullptr;
        }
    }
    if (outParserShader)
        *outParserShader = std::move(parsed);
    return result;
}
}

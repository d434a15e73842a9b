// Pass state (render state values, stage programs, cached device state
// objects) and pass application.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Utilities/Hash.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/GrabPass.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"

namespace ShaderLab
{
namespace
{
    // Pass slots 1 vertex, 2 fragment, 3 geometry, 4 hull, 5 domain to device stages.
    const int kSlotToStage[kShaderStageCount] = {-1, kShaderStageVertex, kShaderStageFragment, kShaderStageGeometry, kShaderStageHull,
                                                  kShaderStageDomain};

    // Material floats come from scripts and stored files: a NaN or an infinity is no state
    // (and would leave the device's interned states without an order), so it reads as 0.
    float ResolveFloat(const FloatOrProperty& v, const ShaderPropertySheet* local, const ShaderPropertySheet* global)
    {
        // A name of -1 marks a literal, taken as it stands. Any other name goes through FindFloat,
        // where the local sheet wins over the global one and a property found in neither reads as
        // 0.
        const float f = v.name == -1 ? v.value : FindFloat(local, global, v.name);
        return std::isfinite(f) ? f : 0.0f;
    }
    int Resolve(const FloatOrProperty& v, const ShaderPropertySheet* local, const ShaderPropertySheet* global)
    {
        // Truncation toward zero, within the range an int holds.
        const float f = ResolveFloat(v, local, global);
        // Floats just below 2^31 lie 128 apart, so 2147483520 is the largest one an int can hold.
        // Casting a float beyond the int range is undefined behaviour, so 3e9 has to stop here and
        // become 2147483520.
        if (f >= 2147483520.0f)
            return 2147483520;
        if (f <= -2147483648.0f)
            return -2147483647 - 1;
        return static_cast<int>(f);
    }
    int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
}

// State numbers for a pass whose shader sets none; entries not listed keep FloatOrProperty's own
// default. They pass through the same Resolve and Clamp calls as material-driven values. The
// colour mask 15 has all four bits set, the top of the range CreateStateObjects lets through.
PassState::PassState()
{
    values[kSrcBlend] = FloatOrProperty(1);
    values[kDstBlend] = FloatOrProperty(0);
    values[kSrcBlendAlpha] = FloatOrProperty(1);
    values[kDstBlendAlpha] = FloatOrProperty(0);
    values[kColorMask] = FloatOrProperty(15);
    values[kZWrite] = FloatOrProperty(1);
    values[kZTest] = FloatOrProperty(4);
    values[kCull] = FloatOrProperty(2);
}

PassState::~PassState()
{
    for (Program*& p : m_Programs)
        if (p)
        {
            // Gives back the reference SetProgram took for this slot; the program lives on if
            // another owner still holds one.
            p->Release();
            p = nullptr;
        }
}

// Installs a stage program and takes a reference of its own, so the caller keeps whatever
// reference it had. A null program or a slot outside 1 to 5 is ignored; slot 0 has no device stage
// in kSlotToStage.
void PassState::SetProgram(int slot, Program* program)
{
    if (!program || slot <= 0 || slot >= kShaderStageCount)
        return;
    if (!program->HasSubPrograms())
    {
        // A program without variants is not installed and the slot keeps what it had. The flag
        // alone records the failure, and IsBlendSupported turns it into an unsupported pass.
        m_MissingProgram = true;
        return;
    }
    // Variants the program has already rejected become known to the pass, so
    // RemoveUnsupportedSubPrograms can later drop the same keyword sets from the other stages.
    for (const ShaderKeywordSet& s : program->GetUnsupportedSets())
        if (std::find(m_Unsupported.begin(), m_Unsupported.end(), s) == m_Unsupported.end())
            m_Unsupported.push_back(s);
    // AddRef comes before the old program's Release: if the same program is installed again,
    // releasing first could drop its last reference and free it.
    program->AddRef();
    if (m_Programs[slot])
        m_Programs[slot]->Release();
    m_Programs[slot] = program;
}

// Drops from every stage the variants whose keyword sets the pass knows to be unsupported, so that
// the stages go on offering matching sets. The variants are deleted, so SubProgram pointers to
// them must not be used afterwards.
void PassState::RemoveUnsupportedSubPrograms()
{
    m_Lock.ReadLock();
    // Works on a copy, so the lock is not held while programs delete variants and destroy GPU
    // objects.
    const std::vector<ShaderKeywordSet> sets = m_Unsupported;
    m_Lock.ReadUnlock();
    // Looks before removing, because RemoveSubPrograms empties a program's lookup cache even when
    // nothing matches.
    bool any = false;
    for (Program* p : m_Programs)
        if (p && p->HasUnsupported(sets))
            any = true;
    if (!any)
        return;
    for (Program* p : m_Programs)
        if (p)
        {
            p->RemoveSubPrograms(sets);
            // A stage that has just lost its last variant makes the whole pass unusable.
            if (!p->HasSubPrograms())
                m_MissingProgram = true;
        }
}

// Builds one variant per stage ahead of drawing, to find out early whether the pass works on this
// device. It runs once per pass state; since cloned sub-shaders share their passes, a second
// shader reaching the same pass returns at the flag.
void PassState::CompileFirstVariants()
{
    if (m_FirstVariantsCompiled)
        return;
    m_FirstVariantsCompiled = true;
    for (Program* p : m_Programs)
        if (p)
            p->CompileFirstVariant();
    // What SetProgram does with a program whose variants all failed: the slot stays empty.
    for (Program*& p : m_Programs)
        if (p && !p->HasSubPrograms())
        {
            m_MissingProgram = true;
            p->Release();
            p = nullptr;
        }
    // The order matters: merging first brings in the sets that failed in CompileFirstVariant, and
    // the removal then takes them out of the other stages too. If {A} failed in the vertex
    // program, the fragment program's {A} goes as well.
    MergeUnsupportedSets();
    RemoveUnsupportedSubPrograms();
}

// Gathers the failed sets of all stages into the pass's list without duplicates. The pass lock is
// held while GetUnsupportedSets takes each program's lock, so the order is pass first, then
// program; code holding a program's lock must not ask for the pass's.
void PassState::MergeUnsupportedSets()
{
    m_Lock.WriteLock();
    for (Program* p : m_Programs)
        if (p)
            for (const ShaderKeywordSet& s : p->GetUnsupportedSets())
                if (std::find(m_Unsupported.begin(), m_Unsupported.end(), s) == m_Unsupported.end())
                    m_Unsupported.push_back(s);
    m_Lock.WriteUnlock();
}

// Records which material properties drive this pass's fixed state and adds them to the shader-wide
// list. ComputeStateKey hashes the values in the order of that list, so the order in which names
// are appended affects the key.
void PassState::CollectStateProperties(const ShaderPropertySheet& defaults, std::vector<int32_t>& shaderList)
{
    m_StateProperties.clear();
    m_DependsOnMissingProperties = false;
    auto visit = [&](const FloatOrProperty& v) {
        // Skips literals, whose name is -1, and names above the 30-bit range, which carry a
        // built-in tag in their top two bits.
        if (v.name < 0 || v.name > 0x3FFFFFFF)
            return;
        if (std::find(m_StateProperties.begin(), m_StateProperties.end(), v.name) == m_StateProperties.end())
            m_StateProperties.push_back(v.name);
        // Without a float default in the shader the property may be absent from the sheets. Apply
        // then builds the state afresh on each call instead of using the entries stored by key.
        if (defaults.FindPropertyIndex(v.name, ShaderPropertySheet::kFloat) < 0)
            m_DependsOnMissingProperties = true;
    };
    const int order[] = {kSrcBlend, kDstBlend, kSrcBlendAlpha, kDstBlendAlpha, kColorMask, kAlphaToMask, kBlendOp, kBlendOpAlpha,
                         kZWrite, kZTest, kCull, kOffsetUnits, kOffsetFactor};
    for (int i : order)
        visit(values[i]);
    // The masks are baked into the stencil state object and so belong to the key. The stencil
    // reference is left out because SetStateObjects resolves it on each apply and hands it over
    // separately.
    visit(stencilReadMask);
    visit(stencilWriteMask);
    for (const StencilFaceOps& f : stencil)
    {
        visit(f.comp);
        visit(f.pass);
        visit(f.fail);
        visit(f.zFail);
    }
    // The shader's list gathers names over all passes, so a name shared by several passes is added
    // once.
    for (int32_t h : m_StateProperties)
        if (std::find(shaderList.begin(), shaderList.end(), h) == shaderList.end())
            shaderList.push_back(h);
}

// Resolves each state value against the two sheets, clamps it to the range the descriptors take
// and asks the device for the four objects. The key is left for the caller to fill in, and nothing
// is stored in the pass.
StateObjectEntry PassState::CreateStateObjects(GfxDevice& device, const ShaderPropertySheet* local, const ShaderPropertySheet* global) const
{
    StateObjectEntry e;
    // Filled in place inside the entry, because IsBlendSupported later reads the resolved blend
    // numbers back from blendDesc.
    GfxBlendState& b = e.blendDesc;
    // Clamping comes before the narrowing cast; without it a property value of 256 would wrap to 0
    // and look like a valid factor. Here it becomes 10.
    b.srcBlend = static_cast<uint8_t>(Clamp(Resolve(values[kSrcBlend], local, global), 0, 10));
    b.dstBlend = static_cast<uint8_t>(Clamp(Resolve(values[kDstBlend], local, global), 0, 10));
    b.srcBlendAlpha = static_cast<uint8_t>(Clamp(Resolve(values[kSrcBlendAlpha], local, global), 0, 10));
    b.dstBlendAlpha = static_cast<uint8_t>(Clamp(Resolve(values[kDstBlendAlpha], local, global), 0, 10));
    b.blendOp = static_cast<uint8_t>(Clamp(Resolve(values[kBlendOp], local, global), 0, 35));
    b.blendOpAlpha = static_cast<uint8_t>(Clamp(Resolve(values[kBlendOpAlpha], local, global), 0, 35));
    b.renderTargetWriteMask = static_cast<uint8_t>(Clamp(Resolve(values[kColorMask], local, global), 0, 15));
    b.alphaToMask = Resolve(values[kAlphaToMask], local, global) != 0;

    GfxDepthState d;
    d.depthWrite = Resolve(values[kZWrite], local, global) != 0;
    d.depthFunc = Clamp(Resolve(values[kZTest], local, global), 0, 8);

    GfxRasterState r;
    r.cullMode = Clamp(Resolve(values[kCull], local, global), 0, 2);
    // The constant bias is cut to a whole number while the slope bias keeps its fraction: 1.5
    // gives 1 here but stays 1.5 below.
    r.depthBias = static_cast<float>(Resolve(values[kOffsetUnits], local, global));
    r.slopeScaledDepthBias = ResolveFloat(values[kOffsetFactor], local, global);

    GfxStencilState s;
    // The masks are bit patterns, so they are cut to their low eight bits instead of clamped: 255
    // stays 255, -1 also gives 255, and 256 gives 0.
    s.readMask = static_cast<uint8_t>(Resolve(stencilReadMask, local, global));
    s.writeMask = static_cast<uint8_t>(Resolve(stencilWriteMask, local, global));
    const StencilFaceOps* front = &stencil[1];
    const StencilFaceOps* back = &stencil[2];
    // stencil[0] holds operations given without a face, and the cull mode decides whom they serve.
    // With culling 0 both faces use them, with 1 the back face does, with 2 the front. Under the
    // default cull value 2, front reads stencil[0] and back still reads stencil[2].
    if (!stencil[0].IsUnset())
    {
        if (r.cullMode == 0)
            front = back = &stencil[0];
        else if (r.cullMode == 1)
            back = &stencil[0];
        else
            front = &stencil[0];
    }
    auto face = [&](const StencilFaceOps* ops, uint8_t& func, uint8_t& pass, uint8_t& fail, uint8_t& zfail) {
        // An unset face keeps the descriptor's defaults. The stencil test is switched on as soon
        // as one face has operations.
        if (ops->IsUnset())
            return;
        func = static_cast<uint8_t>(Clamp(Resolve(ops->comp, local, global), 0, 8));
        pass = static_cast<uint8_t>(Clamp(Resolve(ops->pass, local, global), 0, 7));
        fail = static_cast<uint8_t>(Clamp(Resolve(ops->fail, local, global), 0, 7));
        zfail = static_cast<uint8_t>(Clamp(Resolve(ops->zFail, local, global), 0, 7));
        s.stencilEnable = true;
    };
    face(front, s.funcFront, s.passFront, s.failFront, s.zFailFront);
    face(back, s.funcBack, s.passBack, s.failBack, s.zFailBack);

    e.blend = device.CreateBlendState(b);
    e.depth = device.CreateDepthState(d);
    e.raster = device.CreateRasterState(r);
    e.stencil = device.CreateStencilState(s);
    return e;
}

// Adds the state objects for a key, once. True means an entry was created; false covers both a key
// already present and a missing device.
bool PassState::EnsureStateObjects(int key, const ShaderPropertySheet* local, const ShaderPropertySheet* global)
{
    for (const StateObjectEntry& e : m_StateObjects)
        if (e.key == key)
            return false;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (!device)
        return false;
    StateObjectEntry e = CreateStateObjects(*device, local, global);
    e.key = key;
    m_StateObjects.push_back(e);
    return true;
}

// Binds the stored objects. The stencil reference is resolved at this point, so a material can
// change it without needing another state object.
void PassState::SetStateObjects(GfxDevice& device, PassRenderContext& context, const ShaderPropertySheet* local, const StateObjectEntry& e)
{
    device.SetBlendState(e.blend);
    device.SetDepthState(e.depth);
    device.SetRasterState(e.raster);
    const int ref = Resolve(stencilRef, local, &context.properties);
    if (context.stencil)
        device.SetStencilState(e.stencil, ref);
    // Without the stencil the reference is only kept for the deferred loop, which owns no device call yet.
}

// Picks one variant per slot for the context's keywords and makes the stages agree. When a variant
// fails on the device, its keyword sets are banned in all stages and the choice starts over. If
// that leads nowhere, the error shader's programs are handed out instead. Slots without a program
// come back null.
void PassState::SelectSubPrograms(Shader* shader, PassRenderContext& context, SubProgram* out[kShaderStageCount])
{
    const ShaderKeywordSet requested = context.keywords;
    int retries = 0;
    bool exhausted = false, retried = false;
    for (int slot = 0; slot < kShaderStageCount; ++slot)
    {
        out[slot] = nullptr;
        if (!m_Programs[slot])
            continue;
        ShaderKeywordSet resolved;
        int status = 0;
        out[slot] = m_Programs[slot]->FindSubProgram(requested, resolved, status);
        if (status == 2)
        {
            // Banning both the requested and the resolved set in each stage keeps the next round
            // from pairing a working fragment variant with a vertex variant for other keywords.
            for (Program* p : m_Programs)
                if (p)
                {
                    p->AddUnsupportedSet(requested);
                    p->AddUnsupportedSet(resolved);
                }
            for (int k = 0; k < kShaderStageCount; ++k)
                out[k] = nullptr;
            retried = true;
            // Setting slot to -1 makes the loop's increment restart at slot 0. Nine failures each
            // lead to a new round; the tenth marks the search as exhausted.
            if (++retries < 10)
                slot = -1;
            else
                exhausted = true;
        }
    }
    if (retried)
    {
        // The failures were recorded in the programs, so they have to be merged before the pass's
        // own list is read.
        MergeUnsupportedSets();
        m_Lock.ReadLock();
        const std::vector<ShaderKeywordSet> sets = m_Unsupported;
        m_Lock.ReadUnlock();
        bool any = false;
        for (Program* p : m_Programs)
            if (p && p->HasUnsupported(sets))
                any = true;
        if (any)
        {
            // Removal deletes variants, which is not done while rendering is jobified; the bans
            // recorded above still keep FindBestMatch from picking them.
            if (context.jobified)
                WarningString("ShaderProgram is unsupported, but because jobified rendering is enabled the ShaderProgram can not be removed.");
            else
                RemoveUnsupportedSubPrograms();
        }
    }
    // A fragment program of kind 6 relies on a vertex stage, so it cannot be used when the vertex
    // slot came back empty.
    const bool combinedWithoutVertex = !out[1] && out[2] && out[2]->GetGpuProgram() && out[2]->GetGpuProgram()->programKind == 6;
    if ((retried && (m_MissingProgram || exhausted)) || combinedWithoutVertex)
    {
        Shader* error = Shader::GetDefault();
        ShaderLab::RuntimeShader* rs = error ? error->GetRuntimeShader() : nullptr;
        for (int k = 0; k < kShaderStageCount; ++k)
            out[k] = nullptr;
        if (rs && rs->GetSubShaderCount() > 0 && rs->GetActiveSubShader().GetPassCount() > 0)
        {
            Pass* first = rs->GetActiveSubShader().GetPass(0);
            // When the failing pass is itself the error shader's first pass there is nothing left
            // to substitute, and all slots stay null.
            if (&first->state != this)
                for (int k = 0; k < kShaderStageCount; ++k)
                    if (Program* p = first->state.GetProgram(k); p && p->GetSubProgramCount() > 0)
                    {
                        // Variant 0 is taken whatever the keywords are. It may not have been
                        // compiled yet, hence the CreateGpuProgram call.
                        out[k] = p->GetSubProgram(0);
                        out[k]->CreateGpuProgram();
                    }
        }
        // A failed variant only calls for checking the sub-shaders again, as another one may still
        // work. A combined program without its vertex half has the whole shader replaced.
        if (retried)
            Shader::ScheduleSubShaderRecheck(shader);
        else
            Shader::ScheduleErrorShaderReplacement(shader);
    }
}

// Makes the pass current: chooses variants, binds them with their parameter values, then binds the
// fixed state. Returns the vertex variant's channel assignments, or null if there is no vertex
// variant. If out is given, it receives one pointer per slot, indexed by slot and not by device
// stage.
const ChannelAssignments* PassState::Apply(int key, const ShaderPropertySheet* local, PassRenderContext& context, Shader* shader, SubProgram** out)
{
    SubProgram* programs[kShaderStageCount];
    SelectSubPrograms(shader, context, programs);
    if (out)
        std::memcpy(out, programs, sizeof(programs));
    GfxDevice& device = GetGfxDevice();
    GpuProgram* gpu[kShaderStageCount] = {};
    GpuProgramParameters* params[kShaderStageCount] = {};
    // Starts at 1 because slot 0 maps to stage -1, which would index before the arrays.
    for (int slot = 1; slot < kShaderStageCount; ++slot)
        if (programs[slot])
        {
            gpu[kSlotToStage[slot]] = programs[slot]->GetGpuProgram();
            params[kSlotToStage[slot]] = &programs[slot]->GetParams();
        }
    // A threadable device gets the values already written into byte buffers, while other devices
    // get the parameters and the local sheet and fetch the values themselves.
    if (GfxThreadableDevice* threadable = device.IsThreadable() ? dynamic_cast<GfxThreadableDevice*>(&device) : nullptr)
    {
        SheetLookup lookup(local, &context.properties);
        // The device copies the values it is handed: one set of buffers per thread serves every pass.
        thread_local std::vector<uint8_t> buffers[kShaderStageCount];
        const uint8_t* positions[kShaderStageCount] = {};
        const GpuProgramParameters* constParams[kShaderStageCount] = {};
        for (int s = 0; s < kShaderStageCount; ++s)
            if (params[s])
            {
                buffers[s].clear();
                params[s]->PrepareValues(lookup, buffers[s]);
                // The address is taken after PrepareValues has filled the buffer, since a growing
                // vector may move its storage.
                positions[s] = buffers[s].data();
                constParams[s] = params[s];
            }
        threadable->SetShadersThreadable(gpu, constParams, positions);
    }
    else
        device.SetShadersMainThread(gpu, params, local);

    const StateObjectEntry* entry = nullptr;
    StateObjectEntry fresh;
    // State that depends on a property without a default is built for this call alone and not
    // added to m_StateObjects.
    if (m_DependsOnMissingProperties)
    {
        fresh = CreateStateObjects(device, local, &context.properties);
        entry = &fresh;
    }
    else
    {
        for (const StateObjectEntry& e : m_StateObjects)
            if (e.key == key)
            {
                entry = &e;
                break;
            }
        // A key without an entry falls back to the first one, so EnsureStateObjects has to run for
        // a key beforehand if the pass is to draw with that key's values. Only a pass with no
        // entries creates one here, under key 0.
        if (!entry && !m_StateObjects.empty())
            entry = &m_StateObjects[0];
        if (!entry)
        {
            EnsureStateObjects(0, local, &context.properties);
            entry = &m_StateObjects[0];
        }
    }
    SetStateObjects(device, context, local, *entry);
    return programs[1] ? &programs[1]->GetChannels() : nullptr;
}

// Tells whether the device can do the blending this pass asks for. The answer comes from the first
// stored state entry; with none stored, the default descriptor is judged.
bool PassState::IsBlendSupported() const
{
    if (m_MissingProgram)
        return false;
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    GfxBlendState b;
    if (!m_StateObjects.empty())
        b = m_StateObjects[0].blendDesc;
    if ((b.srcBlend == 3 || b.srcBlend == 6 || b.dstBlend == 2 || b.dstBlend == 4) && !caps.hasExtendedBlendFactors)
        return false;
    // Any difference between the colour and alpha settings needs separate alpha blending, so
    // factors 1 and 0 for colour with 1 and 1 for alpha fail without that capability.
    if ((b.srcBlend != b.srcBlendAlpha || b.dstBlend != b.dstBlendAlpha || b.blendOp != b.blendOpAlpha) && !caps.hasSeparateAlphaBlend)
        return false;
    for (int op : {int(b.blendOp), int(b.blendOpAlpha)})
    {
        if ((op == 1 || op == 2) && !caps.hasBlendSubtract)
            return false;
        if ((op == 3 || op == 4) && !caps.hasBlendMinMax)
            return false;
    }
    if (b.blendOp >= 5 && b.blendOp <= 20 && !caps.hasBlendLogicOps)
        return false;
    // Operations 21 to 35 need the capability and the same operation for alpha: 21 with alpha 0 is
    // refused even where advanced blending exists. The next test covers the reverse case, alpha 21
    // with colour 0.
    if (b.blendOp >= 21 && b.blendOp <= 35 && (!caps.hasAdvancedBlend || b.blendOpAlpha != b.blendOp))
        return false;
    if (b.blendOpAlpha >= 21 && b.blendOpAlpha <= 35 && b.blendOpAlpha != b.blendOp)
        return false;
    return true;
}

// ---------------------------------------------------------------- passes

Pass::Pass(Type t) : type(t) {}

// Passes are shared between cloned sub-shaders, so the object deletes itself when the last
// reference goes. The caller must not touch it afterwards.
void Pass::Release()
{
    if (--m_RefCount == 0)
        delete this;
}

// Derives lightMode and passFlags from the tags. Both are reset first, so a pass shared by several
// shaders can be parsed again with the same result. An unknown light mode is reported and leaves
// mode 0, ALWAYS.
void Pass::ParseLightModeTags()
{
    lightMode = 0;
    auto it = tags.find(ShaderTagRegistry::kLightMode);
    if (it != tags.end())
    {
        const std::string value = ShaderTagRegistry::GetTagName(it->second);
        bool found = false;
        for (int m = 0; m < kLightModeCount && !found; ++m)
            if (strcasecmp(value.c_str(), GetLightModeName(m)) == 0)
            {
                lightMode = m;
                found = true;
            }
        if (!found)
            ErrorString(("Invalid lightMode: " + value).c_str());
    }
    passFlags = 0;
    auto upper = [](std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
        return s;
    };
    // The tag is searched for the word instead of compared with it, so it may list several options
    // in any letter case. Bit 1 stands for SOFTVEGETATION; bit 2, set below, stands for
    // ONLYDIRECTIONAL and is read by SubShader::Setup.
    if (auto r = tags.find(ShaderTagRegistry::kRequireOptions); r != tags.end())
        if (upper(ShaderTagRegistry::GetTagName(r->second)).find("SOFTVEGETATION") != std::string::npos)
            passFlags |= 1;
    if (auto f = tags.find(ShaderTagRegistry::kPassFlags); f != tags.end())
        if (upper(ShaderTagRegistry::GetTagName(f->second)).find("ONLYDIRECTIONAL") != std::string::npos)
            passFlags |= 2;
}

// Decides whether a pass may stay in its sub-shader. A kUsePass entry is refused outright, a grab
// pass depends on the device's capabilities alone, and the rest need vertex and fragment programs
// plus supported blending.
bool Pass::CheckSupported() const
{
    if (type == kUsePass)
        return false;
    if (type == kGrabPass)
    {
        const GfxDeviceCaps& caps = GetGfxDeviceCaps();
        return caps.hasRenderToTexture && caps.npotRenderSupport > 0;
    }
    if (!state.GetProgram(1))
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Pass '%s' has no vertex shader\n", CurrentShaderName().c_str(), name.c_str());
        return false;
    }
    if (!state.GetProgram(2))
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Pass '%s' has no fragment shader\n", CurrentShaderName().c_str(), name.c_str());
        return false;
    }
    return state.IsBlendSupported();
}

// Entry point for applying a pass of any type, counted as a set-pass call in each case. Only
// normal passes bind programs; for the others out is cleared, so the caller does not read stale
// pointers, and null is returned.
const ChannelAssignments* Pass::ApplyPass(int stateKey, const ShaderPropertySheet* local, PassRenderContext& context, Shader* shader,
                                          GrabPassCache* grabCache, SubProgram** out)
{
    GetGfxDevice().AddSetPassCall();
    if (type == kGrabPass)
    {
        if (grabCache)
            GrabPassCache::Apply(grabTexture, context, *grabCache);
        else
            GrabPass::ApplyImmediate(grabTexture, context);
        if (out)
            for (int k = 0; k < kShaderStageCount; ++k)
                out[k] = nullptr;
        return nullptr;
    }
    if (type == kNormal)
        return state.Apply(stateKey, local, context, shader, out);
    if (out)
        for (int k = 0; k < kShaderStageCount; ++k)
            out[k] = nullptr;
    return nullptr;
}

// Hashes the current values of the shader's state properties into the key that PassState uses to
// find its state objects. A shader without such properties uses key 0, the key Apply creates on
// demand.
int ComputeStateKey(const std::vector<int32_t>& list, const ShaderPropertySheet* local, const ShaderPropertySheet* global)
{
    if (list.empty())
        return 0;
    std::vector<uint32_t> bits;
    bits.reserve(list.size());
    for (int32_t name : list)
    {
        const float f = FindFloat(local, global, name);
        uint32_t u;
        // The raw bits are hashed, so 0.0 and -0.0 give different keys although they resolve to
        // the same state.
        std::memcpy(&u, &f, 4);
        bits.push_back(u);
    }
    return static_cast<int>(MurmurHash2A(bits.data(), bits.size() * 4, 0x9747B28Cu));
}

// Hashes the pass's address, the keywords and the prepared values of each stage, so equal inputs
// give equal hashes. The address makes the result meaningful only while this pass lives in this
// process. Looking up a variant may compile it, so the call can be costly.
int ComputeProgramParamsHash(Pass& pass, const ShaderKeywordSet& keywords, const ShaderPropertySheet* local, PassRenderContext& context)
{
    std::vector<uint8_t> buffer(sizeof(void*) + sizeof(ShaderKeywordSet));
    const Pass* identity = &pass;
    std::memcpy(buffer.data(), &identity, sizeof(identity));
    std::memcpy(buffer.data() + sizeof(identity), &keywords, sizeof(keywords));
    SheetLookup lookup(local, &context.properties);
    for (int slot = 0; slot < kShaderStageCount; ++slot)
        if (Program* p = pass.state.GetProgram(slot))
        {
            ShaderKeywordSet resolved;
            int status = 0;
            if (SubProgram* s = p->FindSubProgram(keywords, resolved, status))
            {
                std::vector<uint8_t> values;
                s->GetParams().PrepareValues(lookup, values);
                buffer.insert(buffer.end(), values.begin(), values.end());
            }
        }
    return static_cast<int>(MurmurHash2A(buffer.data(), buffer.size(), 0x9747B28Cu));
}
}

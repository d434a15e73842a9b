// One computation of a procedural material's job: from the disk cache, else by
// pushing the changed inputs and the wanted outputs into the kit and starting it.
#include <cstring>

#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceSystem.h"

namespace
{
void PostComputeError(const ProceduralMaterialData& job, const char* text, uint32_t code)
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->PostError(text, job.owner, code);
}
}

void ProceduralMaterialData::CopyFromMaterial(ProceduralMaterial& material)
{
    *this = material.GetData();
    for (ProceduralOutputDescription& o : outputs)
    {
        bool present = false;
        for (const PPtr<ProceduralTexture>& t : material.GetTextures())
            if (t.GetInstanceID() == o.instanceID && o.instanceID != 0)
                present = static_cast<ProceduralTexture*>(t) != nullptr;
        o.hadImage = present ? 1 : 0;
    }
}

bool ProceduralMaterialData::Compute(SubstanceOutputMap& currentOutputs)
{
    (void)currentOutputs;
    if (Has(kBroken))
        return true;
    std::set<uint32_t> cached;
    if (ReadCachedOutputs(cached))
    {
        for (SubstanceInput& input : inputs)
            input.flags &= ~SubstanceInput::kDirty;
        flags &= ~kRegenerateAll;
        return true;
    }
    SubstanceSystem* system = GetSubstanceSystem();
    if (system)
        system->SetActiveHandle(linkedData);
    const bool regenerateAll = Has(kRegenerateAll);
    flags &= ~kRegenerateAll;
    bool changed = false;
    std::set<uint32_t> requested;
    ApplyInputs(changed, false, requested);
    if (regenerateAll || Has(kReadable))
        for (const ProceduralOutputDescription& o : outputs)
            requested.insert(o.PackageUID());
    PushOutputs(changed, false, requested, cached);
    ApplyInputs(changed, true, requested);
    PushOutputs(changed, true, requested, cached);
    const bool nothingToDo = !changed && !(regenerateAll || Has(kReadable));
    SubstanceHandle* handle = GetKitHandle();
    if (!Has(kReadable) && nothingToDo)
    {
        if (handle)
            substanceHandleEndBatch(handle);
        return false;
    }
    if (handle)
    {
        if (uint32_t error = substanceHandleStart(handle, 0))
            PostComputeError(*this, "Failed to start substance computation", error);
        substanceHandleEndBatch(handle);
    }
    WriteCachedOutputs(currentOutputs, cached);
    return true;
}

void ProceduralMaterialData::ApplyInputs(bool& changed, bool hintPass, std::set<uint32_t>& requested)
{
    SubstanceHandle* handle = GetKitHandle();
    size_t imageIndex = 0;
    for (SubstanceInput& input : inputs)
    {
        const bool special = Has(kConstantSpecialInputs) && input.IsSpecialConstant();
        bool dirty = false;
        if (input.flags & SubstanceInput::kDirty)
        {
            dirty = true;
            changed = true;
        }
        else if (special)
        {
            if (input.internalType == 5)
                ++imageIndex;
            continue;
        }
        if (hintPass)
        {
            if (input.flags & (SubstanceInput::kModified | SubstanceInput::kTouched))
            {
                if (!(input.flags & SubstanceInput::kNoHint) && handle)
                    if (uint32_t error = substanceHandlePushSetInput(handle, kSubstanceFlagHint, input.internalIndex, (uint32_t)input.internalType, nullptr, nullptr))
                        PostComputeError(*this, "Failed to apply substance input as hint", error);
                changed = true;
                input.flags &= ~SubstanceInput::kModified;
            }
            if (dirty)
            {
                changed = true;
                input.flags &= ~SubstanceInput::kDirty;
            }
        }
        else if (dirty || (input.flags & SubstanceInput::kModified) || input.internalType == 5)
        {
            if (!special)
            {
                const int type = input.internalType;
                uint32_t error = 0;
                bool pushed = false;
                if (type >= 0 && type <= 3)
                {
                    pushed = true;
                    error = handle ? substanceHandlePushSetInput(handle, 0, input.internalIndex, (uint32_t)type, input.value.scalar, nullptr) : 0;
                }
                else if (IsSubstanceIntegerType(type))
                {
                    int32_t ints[4];
                    for (int k = 0; k < 4; ++k)
                        ints[k] = (int32_t)input.value.scalar[k];
                    pushed = true;
                    error = handle ? substanceHandlePushSetInput(handle, 0, input.internalIndex, (uint32_t)type, ints, nullptr) : 0;
                }
                else if (type == 5)
                {
                    if (imageIndex < inputImages.size())
                    {
                        pushed = true;
                        error = handle ? substanceHandlePushSetInput(handle, 0, input.internalIndex, 5, inputImages[imageIndex].descriptor, nullptr) : 0;
                    }
                    else
                        PostComputeError(*this, "Failed to apply substance input image", 0);
                }
                else
                    PostComputeError(*this, "Unsupported substance input type", 0);
                if (pushed && error)
                    PostComputeError(*this, "Failed to apply substance input", 0);
            }
            for (uint32_t uid : input.alteredTexturesUID)
                requested.insert(uid);
        }
        if (input.internalType == 5)
            ++imageIndex;
    }
}

void ProceduralMaterialData::PushOutputs(bool& changed, bool hintPass, std::set<uint32_t>& requested, const std::set<uint32_t>& cached)
{
    if (!hintPass)
        for (const ProceduralOutputDescription& o : outputs)
            if (o.instanceID != 0 && o.hadImage == 0)
            {
                requested.insert(o.PackageUID());
                changed = true;
            }
    SubstanceSystem* system = GetSubstanceSystem();
    if (system)
        system->GetOutputBookkeeping().clear();
    std::vector<uint32_t> list;
    for (const ProceduralOutputDescription& o : outputs)
        if (o.instanceID != 0 && requested.count(o.PackageUID()) && !cached.count(o.PackageUID()))
        {
            if (system)
                system->GetOutputBookkeeping()[o.LinkedUID()] = o;
            list.push_back(o.LinkedUID());
        }
    if (list.empty())
    {
        requested.clear();
        changed = false;
        return;
    }
    if (SubstanceHandle* handle = GetKitHandle())
        if (uint32_t error = substanceHandlePushOutputs(handle, hintPass ? (kSubstanceOutputFlagRender | kSubstanceFlagHint) : kSubstanceOutputFlagRender,
                                                       list.data(), (uint32_t)list.size(), 0))
            PostComputeError(*this, "Failed to apply substance texture outputs", error);
}

void ProceduralMaterialData::RefreshFromTextures()
{
    for (ProceduralOutputDescription& o : outputs)
    {
        ProceduralTexture* texture = dynamic_cast<ProceduralTexture*>(FindObjectOrLoad(o.instanceID));
        if (!texture)
            continue;
        texture->CopyOutputDescription(o);
        o.hadImage = texture->GetGLWidth() != 0;
    }
}

void ProceduralMaterial::ApplyProcessedData(ProceduralMaterialData& job)
{
    std::vector<SubstanceValue> kept;
    for (const SubstanceInput& input : m_Data.inputs)
        kept.push_back(input.value);
    m_Data = job;
    for (size_t i = 0; i < kept.size() && i < m_Data.inputs.size(); ++i)
        m_Data.inputs[i].value = kept[i];
    m_Data.RefreshFromTextures();
}

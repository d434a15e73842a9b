/*
 * Keeps a material's input values and output descriptions in step with its procedural textures and
 * asks the substance system to compute new pixels. Loading or cloning fills the data block through
 * SetupOutputs. After that, input changes mark inputs dirty and RebuildTextures queues the
 * material. A clone shares its source's textures until its first rebuild, when CreateOwnTextures
 * replaces them. The flags in m_Data carry this state between the methods, so the order in which
 * they are set and tested matters. The substance system may be absent, and its pointer is tested
 * before use.
 */
#include "Runtime/Procedural/ProceduralMaterial.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// Serializes a hash as sixteen separately named bytes. It only points at the hash, which must
// outlive the transfer; the caller keeps it on the stack around a single call.
struct ProceduralHash
{
    Hash128* hash;
    static const char* GetTypeString() { return "Hash128"; }
    template <class T>
    void Transfer(T& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
                                               "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(hash->hashData.bytes[i], kNames[i]);
    }
};
}

ProceduralMaterial::ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode) : Material(label, mode)
{
    // Remembers which load generation the material was created in; without a system the value
    // stays 0.
    if (SubstanceSystem* system = GetSubstanceSystem())
        m_LoadGeneration = system->GetLoadGeneration();
}

ProceduralMaterial::~ProceduralMaterial() = default;

// The awake mode argument is ignored.
ProceduralMaterial* ProceduralMaterial::Create(int, MemoryLabel label)
{
    return static_cast<ProceduralMaterial*>(CreateObjectFromCode(ClassID(ProceduralMaterial), label));
}

void ProceduralMaterial::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    // Unregisters the material from the kit handle while its instance ID can still be used for the
    // lookup.
    ReleaseLinkedData();
    if (SubstanceSystem* system = GetSubstanceSystem())
        if (m_Data.Has(Data::kAnimated))
            system->RemoveAnimatedMaterial(GetInstanceID());
}

// The order is fixed: SetupOutputs fills the descriptions and may set kBroken,
// ResolveAlphaSourceUIDs reads those descriptions, and the queueing test reads kBroken. Queueing
// earlier would submit a material whose outputs are not described yet.
void ProceduralMaterial::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    m_Data.owner = GetInstanceID();
    SetupOutputs();
    ResolveAlphaSourceUIDs();
    const int behaviour = m_Data.loadingBehavior;
    SubstanceSystem* system = GetSubstanceSystem();
    // Four loading behaviours skip generation at load, and so does a broken material. The pending
    // count is set before queueing, so the request is already counted when the system receives the
    // material.
    if (behaviour != Data::kNoGeneration && behaviour != Data::kBaked && behaviour != Data::kBakeAndDiscard && behaviour != Data::kNoGenerationCached &&
        !m_Data.Has(Data::kBroken) && system)
    {
        m_PendingGenerations = 1;
        system->QueueSubstance(*this, false);
    }
    if (system)
        system->AddAnimatedMaterial(*this);
}

// Rebuilds the parts of m_Data that derive from the package, the texture inputs and the output
// textures. It runs after loading, after cloning and after a clone gets its own textures, so it
// must cope with being repeated. It reports failure only through kBroken.
void ProceduralMaterial::SetupOutputs()
{
    if (m_Textures.empty())
    {
        m_Data.flags |= Data::kBroken;
        return;
    }
    SubstanceArchive* package = m_SubstancePackage;
    if (package)
    {
        // The reference obtained here is released once the data block has been given the pointer.
        SubstancePackageData* shared = package->AcquirePackageData();
        m_Data.SetPackageData(shared);
        shared->Release();
    }
    else
    {
        m_SubstancePackage = PPtr<SubstanceArchive>();
        // Without a package, only kBakeAndDiscard can go on, because RebuildTextures never queues
        // such a material; any other behaviour marks it broken.
        if (m_Data.loadingBehavior != Data::kBakeAndDiscard)
        {
            m_Data.flags |= Data::kBroken;
            return;
        }
        m_Data.SetPackageData(nullptr);
    }
    // Image slots are numbered by position among the inputs of internal type 5, not among all
    // inputs. With internal types 0, 5, 0, 5, the second and fourth inputs get slots 0 and 1.
    // Reordering the inputs therefore moves their images.
    size_t image = 0;
    for (SubstanceInput& input : m_Data.inputs)
    {
        if (input.internalType != 5)
            continue;
        if (m_Data.inputImages.size() <= image)
            m_Data.inputImages.resize(image + 1);
        Texture2D* texture = input.value.texture;
        // A missing texture still takes up a slot, with ID 0, so the slots of later inputs don't
        // shift.
        m_Data.inputImages[image].texture = texture ? input.value.texture.GetInstanceID() : 0;
        if (!texture)
            input.value.texture = PPtr<Texture2D>();
        ++image;
    }
    m_Data.outputs.resize(m_Textures.size());
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        ProceduralTexture* texture = m_Textures[i];
        // The first missing texture marks the material broken and ends the loop; later outputs are
        // not refreshed and their textures get no owner here.
        if (!texture)
        {
            m_Textures[i] = PPtr<ProceduralTexture>();
            m_Data.outputs[i] = ProceduralOutputDescription();
            m_Data.flags |= Data::kBroken;
            break;
        }
        m_Data.outputs[i] = texture->GetOutputDescription();
        // Width 0 means the texture holds no image, as after ResetCurrentImage.
        m_Data.outputs[i].hadImage = texture->GetGLWidth() != 0;
        m_Data.outputs[i].usageMode = texture->GetUsageMode();
        // Has no effect on a texture that already has an owner, so a clone that still shares
        // textures doesn't take them from its source.
        texture->SetOwnerMaterial(this);
    }
}

// Turns an alpha source given as an output type into the package UID of the first output with that
// type. For example, if alphaSource is 2, the first output whose type is 2 supplies the UID.
// Outputs without an alpha source, or with a UID already set, are left alone, and if no type
// matches the UID stays 0.
void ProceduralMaterial::ResolveAlphaSourceUIDs()
{
    for (ProceduralOutputDescription& output : m_Data.outputs)
    {
        if (output.alphaSource == 0 || output.PackageAlphaUID() != 0)
            continue;
        for (const ProceduralOutputDescription& source : m_Data.outputs)
            if (source.type == output.alphaSource)
            {
                output.SetPackageAlphaUID(source.PackageUID());
                break;
            }
    }
}

// Entry point for recomputing the textures. The first call on a clone goes to CreateOwnTextures,
// which does its own queueing; later calls queue the material directly.
void ProceduralMaterial::RebuildTextures()
{
    if (m_Data.Has(Data::kNeedsOwnTextures))
    {
        CreateOwnTextures();
        return;
    }
    if (m_Data.loadingBehavior == Data::kBakeAndDiscard)
        return;
    ++m_PendingGenerations;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueSubstance(*this, false);
}

// Replaces the shared textures of a clone with copies of its own, then requests a full generation.
void ProceduralMaterial::CreateOwnTextures()
{
    // Cleared first, so the next RebuildTextures takes the normal path. A kBakeAndDiscard material
    // also loses the flag but keeps sharing the textures.
    m_Data.flags &= ~Data::kNeedsOwnTextures;
    if (m_Data.loadingBehavior == Data::kBakeAndDiscard)
        return;
    for (PPtr<ProceduralTexture>& entry : m_Textures)
    {
        ProceduralTexture* source = entry;
        ProceduralTexture* clone = source ? ProceduralTexture::CloneForMaterial(*source, *this) : nullptr;
        if (clone)
            clone->SetName((std::string(source->GetName()) + " (Clone)").c_str());
        // A missing source or a failed copy leaves a null entry, which SetupOutputs then turns
        // into kBroken.
        entry = PPtr<ProceduralTexture>(clone);
    }
    // The new textures have no generated pixels yet, so every input must count as changed.
    for (SubstanceInput& input : m_Data.inputs)
        input.flags |= SubstanceInput::kDirty;
    m_Data.flags |= Data::kRegenerateAll;
    // Needed again because the output descriptions still refer to the shared textures; it also
    // reads the new instance IDs.
    SetupOutputs();
    // These two behaviours don't generate at load, so the request has to be flagged explicitly.
    if (m_Data.loadingBehavior == Data::kNoGeneration || m_Data.loadingBehavior == Data::kNoGenerationCached)
        m_Data.flags |= Data::kGenerationRequested;
    SubstanceSystem* system = GetSubstanceSystem();
    if (!system || !system->QueueLoadingJob(*this))
        ++m_PendingGenerations;
}

// Copies settings, inputs and the package, but only references to the textures. Own textures are
// put off until the first RebuildTextures, so a clone that is never rebuilt creates none. Returns
// null if the object can't be created.
ProceduralMaterial* ProceduralMaterial::Clone()
{
    ProceduralMaterial* clone = Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    if (!clone)
        return nullptr;
    clone->m_SubstancePackage = m_SubstancePackage;
    clone->m_Data.prototypeName = m_Data.prototypeName;
    clone->m_Width = m_Width;
    clone->m_Height = m_Height;
    clone->m_GenerateMipmaps = m_GenerateMipmaps;
    clone->m_Textures = m_Textures;
    clone->m_AnimationUpdateRate = m_AnimationUpdateRate;
    clone->m_Data.inputs = m_Data.inputs;
    clone->m_Data.loadingBehavior = m_Data.loadingBehavior;
    clone->m_Data.hash = m_Data.hash;
    clone->m_Data.SetPackageData(m_Data.packageData);
    // The clone starts without linked data; kSharedLink and kNeedsOwnTextures below mark it as a
    // copy.
    clone->m_Data.SetLinkedData(nullptr);
    // Must come before SetupOutputs, which may add kBroken to these flags.
    clone->m_Data.flags = (m_Data.flags | Data::kNeedsOwnTextures | Data::kSharedLink) & ~Data::kConstantSpecialInputs;
    // A frozen source skips the setup, so the clone keeps the package data copied above and its
    // output list stays empty.
    if (!m_Data.Has(Data::kFrozen))
        clone->SetupOutputs();
    return clone;
}

// Exact names win over labels: the label pass runs only if no name matches, so a label equal to
// another input's name can't hide that input. The pointer leads into m_Data.inputs and must not be
// kept once that list is replaced.
SubstanceInput* ProceduralMaterial::FindInput(const char* name)
{
    for (SubstanceInput& input : m_Data.inputs)
        if (input.name == name)
            return &input;
    for (SubstanceInput& input : m_Data.inputs)
        if (input.label == name)
            return &input;
    return nullptr;
}

// Callers must pass four floats even for inputs with fewer components, since all of v.scalar is
// copied. An unknown name is ignored without a message. The value goes through the system if there
// is one; otherwise it is applied directly, unless the material is broken.
void ProceduralMaterial::SetInputValue(const char* name, const float value[4])
{
    if (m_Data.loadingBehavior == Data::kBakeAndDiscard)
    {
        char message[300];
        snprintf(message, sizeof(message), "ProceduralMaterial %s is in 'BakeAndDiscard' mode and its inputs cannot be set.", GetName());
        WarningStringObject(message, GetInstanceID());
        return;
    }
    SubstanceValue v;
    std::memcpy(v.scalar, value, sizeof(v.scalar));
    SubstanceInput* input = FindInput(name);
    if (!input)
        return;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->ApplyInputValue(*this, input, v);
    else if (!m_Data.Has(Data::kBroken))
        ApplyInputValue(input, v);
}

// Brings the value into the input's allowed range, stores it if it differs and marks what must be
// recomputed. It doesn't queue anything; a RebuildTextures call has to follow.
void ProceduralMaterial::ApplyInputValue(SubstanceInput* input, const SubstanceValue& value)
{
    if (!input)
        return;
    SubstanceValue v = value;
    bool changed = true;
    if (input->type == SubstanceInput::kTypeEnum && !input->enumValues.empty())
    {
        const int wanted = (int)v.scalar[0];
        bool listed = false;
        for (const SubstanceEnumItem& item : input->enumValues)
            listed = listed || item.value == wanted;
        // A value outside the list falls back to the first entry: with entries 0, 1 and 4, a
        // request for 3 stores 0.
        if (!listed)
            v.scalar[0] = (float)input->enumValues.front().value;
    }
    else
    {
        const int count = SubstanceComponentCount(input->internalType);
        const bool integer = IsSubstanceIntegerType(input->internalType);
        for (int k = 0; k < count; ++k)
        {
            if (integer)
            {
                int i = (int)(v.scalar[k] + 0.5f);
                // Clamping follows the conversion to integer and uses truncated limits. With a
                // maximum of 5, an input of 7.6 first becomes 8 and then 5.
                if (input->flags & SubstanceInput::kClamp)
                {
                    if (i < (int)input->minimum)
                        i = (int)input->minimum;
                    else if (i > (int)input->maximum)
                        i = (int)input->maximum;
                }
                v.scalar[k] = (float)i;
            }
            else if (input->flags & SubstanceInput::kClamp)
            {
                if (v.scalar[k] < input->minimum)
                    v.scalar[k] = input->minimum;
                else if (v.scalar[k] > input->maximum)
                    v.scalar[k] = input->maximum;
            }
        }
    }
    if (input->type == SubstanceInput::kTypeTexture)
    {
        if (input->value.texture != v.texture)
            input->value.texture = v.texture;
    }
    else
    {
        // Compares only the components in use, so a three-component input checks 12 bytes and
        // ignores the fourth float.
        const size_t bytes = (size_t)SubstanceComponentCount(input->internalType) * 4;
        changed = std::memcmp(input->value.scalar, v.scalar, bytes) != 0;
        if (changed)
            std::memcpy(input->value.scalar, v.scalar, bytes);
    }
    if (changed)
    {
        input->flags |= SubstanceInput::kModified;
        // While caching, a single change makes all inputs dirty and forces every output to be
        // regenerated.
        if (m_Data.IsCaching())
        {
            m_Data.flags |= Data::kInputsModified | Data::kRegenerateAll;
            for (SubstanceInput& i : m_Data.inputs)
                i.flags |= SubstanceInput::kDirty;
        }
    }
    // The linked data was built with the special inputs as constants. Once one of them is set,
    // that data is dropped and the package data fetched again. Clearing the flag first makes this
    // happen once rather than on each call.
    if (m_Data.Has(Data::kConstantSpecialInputs) && input->IsSpecialConstant())
    {
        m_Data.flags &= ~Data::kConstantSpecialInputs;
        ReleaseLinkedData();
        SubstanceArchive* package = m_SubstancePackage;
        SubstancePackageData* shared = package ? package->AcquirePackageData() : nullptr;
        m_Data.SetPackageData(shared);
        if (shared)
            shared->Release();
    }
}

// Feeds the time to the "$time" input and rebuilds, at most once per update interval. The rate is
// in milliseconds: with 42 and a last update at 10.0 s, the next one comes after 10.042 s. A rate
// below 1 turns animation off.
void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationUpdateRate < 1)
        return;
    // The first test catches time running backwards, which would otherwise stall updates until the
    // old time was reached again.
    if (m_LastTime > time || m_LastTime + (float)m_AnimationUpdateRate / 1000.0f < time)
    {
        m_LastTime = time;
        const float value[4] = {time, 0, 0, 0};
        SetInputValue("$time", value);
        RebuildTextures();
    }
}

// Drops the device textures of all loaded procedural materials, restores them, or does both,
// depending on the two arguments.
void ProceduralMaterial::ReloadAll(bool unload, bool reload)
{
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    FindLoadedInstanceIDsOfClass(ClassID(ProceduralMaterial), ids, true);
    if (ids.empty())
        return;
    SubstanceSystem* system = GetSubstanceSystem();
    // Jobs in progress must finish before textures and flags are changed under them.
    if (system)
        system->WaitForProcessing();
    for (InstanceID id : ids)
    {
        // The list holds IDs, so each one is looked up again and skipped if it no longer yields a
        // material.
        ProceduralMaterial* material = dynamic_cast<ProceduralMaterial*>(FindObjectByInstanceID(id));
        if (!material)
            continue;
        bool regenerate = reload;
        if (unload)
            for (PPtr<ProceduralTexture>& entry : material->m_Textures)
            {
                ProceduralTexture* texture = entry;
                if (!texture)
                    continue;
                const int state = texture->GetOutputDescription().uploadState;
                if (state == ProceduralOutputDescription::kBakedUploaded || state == ProceduralOutputDescription::kGeneratedUploaded)
                {
                    // Zeroing the size makes the next generated upload see a mismatch and create
                    // the device texture anew.
                    texture->ResetCurrentImage();
                    texture->UnloadFromGfxDevice(false);
                }
                else
                    regenerate = false;
            }
        if (!(regenerate && reload))
            continue;
        if (material->m_Data.loadingBehavior == Data::kBakeAndDiscard)
        {
            // Nothing can be regenerated in this mode, so the pixels come back from the baked
            // bytes or from disk.
            for (PPtr<ProceduralTexture>& entry : material->m_Textures)
                if (ProceduralTexture* texture = entry)
                    texture->UploadToGfxDevice();
        }
        else
        {
            for (SubstanceInput& input : material->m_Data.inputs)
                input.flags |= SubstanceInput::kDirty;
            material->m_Data.flags |= Data::kRegenerateAll;
            material->RebuildTextures();
        }
    }
    // The second wait lets the queued work finish before the caller continues.
    if (system)
        system->WaitForProcessing();
}

// Unregistering reads the kit handle from the data block, so it has to come before the block lets
// go of its linked data. Everything is then marked for regeneration, because results tied to the
// old data no longer count.
void ProceduralMaterial::ReleaseLinkedData()
{
    if (m_Data.linkedData)
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->UnregisterMaterial(m_Data.GetKitHandle(), GetInstanceID());
    m_Data.ReleaseLinkedData();
    for (SubstanceInput& input : m_Data.inputs)
        input.flags |= SubstanceInput::kDirty;
    m_Data.flags |= Data::kRegenerateAll;
}

bool ProceduralMaterial::CheckNotFrozen(const char* operation)
{
    if (!m_Data.Has(Data::kFrozen))
        return true;
    OrvanEngine::RaiseInvalidOperationException("ProceduralMaterial %s has been frozen with FreezeAndReleaseSourceData() and %s() cannot be used anymore.", GetName(),
                                   operation);
}

void ProceduralMaterial::ReleaseInputImages()
{
    // Swapping with an empty vector frees the memory, whereas clear() would keep the capacity. The
    // entries and their texture IDs remain.
    for (SubstanceInputImage& image : m_Data.inputImages)
        std::vector<uint8_t>().swap(image.pixels);
}

template <class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Remapping visits object references only, so plain values are skipped.
    if constexpr (TransferFunction::kIsRemapping)
    {
        for (PPtr<ProceduralTexture>& t : m_Textures)
            transfer.Transfer(t, "data");
        transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
        for (SubstanceInput& input : m_Data.inputs)
            transfer.Transfer(input.value.texture, "texture");
        if (m_Data.prototypeName.empty())
            m_Data.prototypeName = GetName();
        return;
    }
    else
    {
        if constexpr (TransferFunction::kIsReadingByTypeTree)
        {
            m_GenerateMipmaps = true;
            // Data up to version 2 stored one size for both sides: a stored 10 gives width 10 and
            // height 10. If the field is absent, the defaults remain.
            if (transfer.StoredVersionAtMost(2))
            {
                int32_t maximumSize = 0;
                transfer.Transfer(maximumSize, "m_MaximumSize");
                if (transfer.DidReadLastField())
                    m_Width = m_Height = maximumSize;
            }
            else
            {
                transfer.Transfer(m_Width, "m_Width");
                transfer.Transfer(m_Height, "m_Height");
            }
        }
        else
        {
            transfer.Transfer(m_Width, "m_Width");
            transfer.Transfer(m_Height, "m_Height");
        }
        transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
        // Pads after the single-byte bool; reading and writing must both do this, or the fields
        // that follow shift.
        transfer.Align();
        transfer.Transfer(m_Textures, "m_Textures");
        transfer.Transfer(m_Data.flags, "m_Flags");
        if constexpr (TransferFunction::kIsReading)
        {
            // Older data kept the loading behaviour as a flag bit. It is taken over first, so that
            // an m_LoadingBehavior field read below replaces it. The bit is then removed, and
            // kRegenerateAll is set because nothing has been generated since loading.
            m_Data.loadingBehavior = (int32_t)(m_Data.flags & Data::kGenerateAtLoadLegacy);
            m_Data.flags = (m_Data.flags & ~(Data::kGenerateAtLoadLegacy | Data::kInputsModified | Data::kRegenerateAll)) | Data::kRegenerateAll;
        }
        else
            m_Data.flags &= ~Data::kInputsModified;
        transfer.Transfer(m_Data.loadingBehavior, "m_LoadingBehavior");
        transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
        transfer.Transfer(m_Data.inputs, "m_Inputs");
        if constexpr (TransferFunction::kIsReading)
            for (SubstanceInput& input : m_Data.inputs)
                input.flags = (input.flags & ~(SubstanceInput::kTouched | SubstanceInput::kDirty)) | SubstanceInput::kDirty;
        transfer.Transfer(m_Data.prototypeName, "m_PrototypeName");
        if (m_Data.prototypeName.empty())
            m_Data.prototypeName = GetName();
        transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
        ProceduralHash hash{&m_Data.hash};
        transfer.Transfer(hash, "m_Hash");
    }
}

ORVAN_IMPLEMENT_SERIALIZE(ProceduralMaterial)

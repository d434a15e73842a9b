// Linking a batch of procedural materials into one block of linked data and one
// kit handle, shared by every material of the batch.
#include <cstdio>
#include <set>

#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Procedural/ProceduralTypes.h"
#include "Runtime/Procedural/SubstanceSystem.h"

namespace
{
// The block the linker's rename callback applies to; packing is not re-entrant.
ProceduralMaterialData* g_LinkingBlock = nullptr;

void LogLinkError(const char* message, InstanceID object) { ErrorStringObject(message, object); }

// The format has to hold exactly one %d, and text beyond 199 characters is cut off.
void LogLinkErrorCode(const char* format, uint32_t code, InstanceID object)
{
    char message[200];
    snprintf(message, sizeof(message), format, (int)code);
    ErrorStringObject(message, object);
}

void BreakAll(const std::vector<ProceduralMaterialData*>& list)
{
    for (ProceduralMaterialData* m : list)
        m->flags |= ProceduralMaterialData::kBroken;
}

// The identifiers of data saved without them, from a link of the package alone.
bool RecoverInputIdentifiers(ProceduralMaterialData& m)
{
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    const std::vector<uint8_t>& assembly = m.packageData->GetAssembly();
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    // The chain stops at the first failure and leaves later handles null, which the clean-up below
    // relies on. This linker is separate from the one in PackSubstances and has no rename
    // callback, so the identifiers found are those of the package.
    bool ok = substanceLinkerContextInit(&context, kSubstanceLinkerVersion, 27) == 0 && substanceLinkerHandleInit(&linker, context) == 0 &&
              substanceLinkerHandlePushAssemblyMemory(linker, assembly.data(), assembly.size()) == 0;
    // Every output of the package, so the link holds every input.
    if (ok)
        for (const ProceduralOutputDescription& o : m.outputs)
            substanceLinkerHandleSelectOutputs(linker, kSubstanceSelectOutput, o.PackageUID());
    ok = ok && substanceLinkerHandleLink(linker, &bytes, &size) == 0;
    if (ok)
    {
        SubstanceHandle* temporary = nullptr;
        SubstanceSystem* system = GetSubstanceSystem();
        if (system && substanceHandleInit(&temporary, system->GetKitContext(), bytes, size, nullptr) == 0)
        {
            // The saved internalIndex is used as the position in this full link; PackSubstances
            // later replaces it with the position in the final one.
            for (SubstanceInput& input : m.inputs)
            {
                SubstanceInputDescriptor d{};
                if (substanceHandleGetInputDesc(temporary, input.internalIndex, &d) == 0)
                    input.internalIdentifier = d.uid;
            }
            // The temporary handle was created on bytes produced by the linker, so it goes before
            // the linker does.
            substanceHandleRelease(temporary);
        }
    }
    if (linker)
        substanceLinkerHandleRelease(linker);
    if (context)
        substanceLinkerContextRelease(context);
    return ok;
}
}

// Notes the new UID when the linker renames an output (kind 0) or an input (kind 1) of the current
// block. Matching uses the package UID, not the linked one. If output 7 becomes 12, its linked UID
// turns to 12, and so does the linked alpha UID of any output taking its alpha from 7, which is
// why the output loop runs to the end.
void OnLinkerUIDCollision(uint32_t kind, uint32_t previousUID, uint32_t newUID)
{
    ProceduralMaterialData* m = g_LinkingBlock;
    if (!m)
        return;
    if (kind == 0)
    {
        for (ProceduralOutputDescription& o : m->outputs)
        {
            if (o.PackageUID() == previousUID)
                o.SetLinkedUID(newUID);
            if (o.PackageAlphaUID() == previousUID)
                o.SetLinkedAlphaUID(newUID);
        }
    }
    else if (kind == 1)
    {
        for (SubstanceInput& input : m->inputs)
            if (input.internalIdentifier == previousUID)
            {
                input.linkedUID = newUID;
                break;
            }
    }
}

// Creates a rearranged version of each output in the linker. A table entry names a source UID, a
// source channel and the levels that 0 and 1 map to, so {u, 1, 1, 0} is channel 1 of u inverted.
// The first error is returned at once, with earlier outputs already switched to their new UIDs, so
// the caller has to discard the block.
uint32_t ShuffleOutputs(SubstanceLinkerHandle* linker, std::vector<ProceduralOutputDescription>& outputs, std::vector<SubstanceInput>& inputs)
{
    for (ProceduralOutputDescription& o : outputs)
    {
        // LinkedUID is overwritten further down, and PackSubstances still needs the earlier UID to
        // select the output.
        o.preShuffleUID = o.LinkedUID();
        const uint32_t u = o.LinkedUID();
        SubstanceChannelTable table{};
        // Mode 3 fills the first three channels with inverted channel 1 and puts channel 0 in the
        // fourth. levelsUsed is set wherever a table holds an inverted entry.
        if (o.usageMode == 3)
        {
            for (int c = 0; c < 3; ++c)
                table.channels[c] = {u, 1, 1, 0};
            table.channels[3] = {u, 0, 0, 1};
            table.levelsUsed = 1;
        }
        else if (o.usageMode == 4)
        {
            table.channels[0] = {u, 0, 0, 1};
            table.channels[1] = {u, 1, 1, 0};
            table.channels[2] = {u, 2, 0, 1};
            table.channels[3] = {u, 3, 0, 1};
            table.levelsUsed = 1;
        }
        else
        {
            // Alpha comes from a second output if one is set and has a linked UID, otherwise from
            // this output. A grayscale source is read from channel 0, others from channel 3.
            const uint32_t alpha = o.alphaSource != 0 && o.LinkedAlphaUID() != 0 ? o.LinkedAlphaUID() : u;
            for (uint32_t c = 0; c < 3; ++c)
                table.channels[c] = {u, c, 0, 1};
            table.channels[3] = {alpha, o.alphaSourceIsGrayscale ? 0u : 3u, 0, 1};
            if (o.alphaSourceIsInverted)
            {
                table.channels[3].levelAt0 = 1;
                table.channels[3].levelAt1 = 0;
                table.levelsUsed = 1;
            }
        }
        if (o.outputTextureFormat == 5)
        {
            // The fourth channel moves to the front and the others shift back by one. The copy is
            // needed because the assignments overwrite entries that are read later.
            const SubstanceChannelTable rgba = table;
            table.channels[0] = rgba.channels[3];
            table.channels[1] = rgba.channels[0];
            table.channels[2] = rgba.channels[1];
            table.channels[3] = rgba.channels[2];
        }
        uint32_t uid = 0;
        if (uint32_t error = substanceLinkerHandleCreateOutputShuffled(linker, &uid, KitPixelFormatForTextureFormat(o.outputTextureFormat), o.mipmaps, 2, &table))
            return error;
        o.SetLinkedUID(uid);
        // An input that changes the alpha source now changes this output too. With output 10
        // taking alpha from 20, an input listing {20} ends up with {10, 20}; without this, the
        // list would miss an output the input affects.
        if (o.alphaSource != 0)
            for (SubstanceInput& input : inputs)
                if (input.alteredTexturesUID.Contains(o.PackageAlphaUID()))
                    input.alteredTexturesUID.Insert(o.PackageUID());
    }
    return 0;
}

// Pushes the packages of all usable blocks into one linker, shuffles and selects their outputs,
// links once, and builds one kit handle on the result. A block that fails on its own is marked
// kBroken and left out while the rest go on; a failure of the common link or handle breaks every
// block still packed. On success each remaining block holds a reference to the shared record, and
// its inputs carry their indices in the new handle.
void PackSubstances(std::vector<ProceduralMaterialData*>& list)
{
    if (list.empty())
        return;
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    // The linker handle is created last, so a failure here leaves at most the context to release.
    if (substanceLinkerContextInit(&context, kSubstanceLinkerVersion, 27) != 0 ||
        substanceLinkerContextSetCallback(context, kSubstanceLinkerCallbackUIDCollision, &OnLinkerUIDCollision) != 0 ||
        substanceLinkerHandleInit(&linker, context) != 0)
    {
        LogLinkError("Failed to initialize substance linker", 0);
        BreakAll(list);
        if (context)
            substanceLinkerContextRelease(context);
        return;
    }
    std::vector<ProceduralMaterialData*> packed;
    for (ProceduralMaterialData* m : list)
    {
        if (m->Has(ProceduralMaterialData::kBroken) || m->loadingBehavior == ProceduralMaterialData::kBakeAndDiscard)
            continue;
        if (!m->packageData)
        {
            m->flags |= ProceduralMaterialData::kBroken;
            continue;
        }
        g_LinkingBlock = m;
        // Linked UIDs start out equal to the package UIDs and must be set before the linker calls
        // for this block, since a rename reported by the callback would otherwise be overwritten.
        for (ProceduralOutputDescription& o : m->outputs)
            o.SetLinkedUID(o.PackageUID());
        // The first input stands for all: a zero identifier there means the data was saved without
        // them.
        if (!m->inputs.empty() && m->inputs.front().internalIdentifier == 0 && !RecoverInputIdentifiers(*m))
        {
            LogLinkError("Failed to initialize substance linker", m->owner);
            m->flags |= ProceduralMaterialData::kBroken;
            continue;
        }
        for (SubstanceInput& input : m->inputs)
            input.linkedUID = input.internalIdentifier;
        for (ProceduralOutputDescription& o : m->outputs)
            o.SetLinkedAlphaUID(o.PackageAlphaUID());
        SubstancePackageData& package = *m->packageData;
        const std::string prototype = m->prototypeName.c_str();
        // One push serves several prototypes of a package, but a repeated prototype needs another
        // copy of its graph. Materials with prototypes A, B, A push at the first and the third,
        // and the third gets its renamed UIDs through the callback.
        if (!package.pushedInThisLink || package.pushedNames.count(prototype))
        {
            const std::vector<uint8_t>& assembly = package.GetAssembly();
            if (substanceLinkerHandlePushAssemblyMemory(linker, assembly.data(), assembly.size()) != 0)
            {
                LogLinkError("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", m->owner);
                m->flags |= ProceduralMaterialData::kBroken;
                continue;
            }
            package.pushedInThisLink = true;
        }
        package.pushedNames.insert(prototype);
        if (uint32_t error = ShuffleOutputs(linker, m->outputs, m->inputs))
        {
            LogLinkErrorCode("Failed to pack substance (ShuffleOutputs, %d)", error, m->owner);
            m->flags |= ProceduralMaterialData::kBroken;
            continue;
        }
        // Inputs fixed here may be absent from the linked result, which the input check at the end
        // allows for.
        if (m->Has(ProceduralMaterialData::kConstantSpecialInputs))
            for (SubstanceInput& input : m->inputs)
            {
                if (!input.IsSpecialConstant())
                    continue;
                const int32_t value[4] = {(int32_t)input.value.scalar[0], (int32_t)input.value.scalar[1], (int32_t)input.value.scalar[2],
                                          (int32_t)input.value.scalar[3]};
                if (substanceLinkerHandleSetConstantInput(linker, input.linkedUID, value) != 0)
                    break;
            }
        packed.push_back(m);
    }
    // From here on a rename callback finds no block and returns without changing anything.
    g_LinkingBlock = nullptr;

    SubstanceLinkedData* record = nullptr;
    auto finish = [&] {
        // Walks list and not packed, because a block dropped after its push has left marks on its
        // package too; a mark left behind would make the next link skip a push it needs.
        for (ProceduralMaterialData* m : list)
            if (m->packageData)
            {
                m->packageData->pushedInThisLink = false;
                m->packageData->pushedNames.clear();
            }
        if (linker)
            substanceLinkerHandleRelease(linker);
        if (context)
            substanceLinkerContextRelease(context);
        linker = nullptr;
        context = nullptr;
    };
    // Clears the selection first, so that the link holds just the outputs picked below.
    if (!packed.empty() && substanceLinkerHandleSelectOutputs(linker, kSubstanceSelectNone, 0) != 0)
    {
        LogLinkError("Failed to pack substances (substanceLinkerHandleSelectOutputs)", 0);
        BreakAll(packed);
        finish();
        return;
    }
    // Going backwards keeps erase harmless to the walk: removing entry 1 of 3 shifts only entry 2,
    // which has been handled.
    for (size_t i = packed.size(); i-- > 0;)
    {
        ProceduralMaterialData* m = packed[i];
        for (const ProceduralOutputDescription& o : m->outputs)
            if (uint32_t error = substanceLinkerHandleSelectOutputs(linker, kSubstanceSelectOutput, o.preShuffleUID))
            {
                LogLinkErrorCode("Failed to pack substance (Substance_Linker_Select_Select, %d)", error, m->owner);
                m->flags |= ProceduralMaterialData::kBroken;
                packed.erase(packed.begin() + (ptrdiff_t)i);
                break;
            }
    }
    if (packed.empty())
    {
        finish();
        return;
    }
    // This function holds the first reference until the final Release; blocks add their own
    // through SetLinkedData.
    record = new SubstanceLinkedData();
    const InstanceID first = packed.front()->owner;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    bool linked = true;
    // A lone material with kSharedLink uses bytes stored in its package under the prototype name,
    // so a later one with the same prototype skips the link. A larger batch is linked afresh, as
    // its result covers more than one material.
    if (packed.size() == 1 && packed.front()->Has(ProceduralMaterialData::kSharedLink))
    {
        SubstancePackageData& package = *packed.front()->packageData;
        const std::string prototype = packed.front()->prototypeName.c_str();
        if (const uint8_t* stored = package.GetLinkedData(prototype, &size))
        {
            record->linkedData = stored;
            record->linkedSize = size;
            record->notOwned = true;
        }
        else if ((linked = substanceLinkerHandleLink(linker, &bytes, &size) == 0))
        {
            if (package.SaveLinkedData(prototype, bytes, size))
            {
                // The record points at the package's copy, not at bytes, which come from the
                // linker that finish releases.
                record->linkedData = package.GetLinkedData(prototype, &record->linkedSize);
                record->notOwned = true;
            }
            else
            {
                char message[300];
                snprintf(message, sizeof(message), "Failed to save SBSBIN data for material %s", prototype.c_str());
                WarningString(message);
                // On failure CopyLinkedData has already released the record and marked the blocks,
                // so only finish is left to do.
                if (!record->CopyLinkedData(bytes, size, packed))
                {
                    finish();
                    return;
                }
            }
        }
    }
    else if ((linked = substanceLinkerHandleLink(linker, &bytes, &size) == 0) && !record->CopyLinkedData(bytes, size, packed))
    {
        finish();
        return;
    }
    if (!linked)
    {
        LogLinkError("Failed to pack substances (substanceLinkerHandleLink)", first);
        BreakAll(packed);
        record->Release();
        finish();
        return;
    }
    // The linker can go now, since linkedData refers to a copy held by the record or the package.
    finish();
    SubstanceSystem* system = GetSubstanceSystem();
    SubstanceHandle* handle = nullptr;
    if (!system || substanceHandleInit(&handle, system->GetKitContext(), record->linkedData, record->linkedSize, nullptr) != 0)
    {
        LogLinkError("Failed to pack substances (substanceHandleInit)", first);
        BreakAll(packed);
        record->Release();
        return;
    }
    // From now on the last Release of the record also releases the handle.
    record->kitHandle = handle;
    for (ProceduralMaterialData* m : packed)
    {
        bool missing = false;
        for (SubstanceInput& input : m->inputs)
        {
            // Positions can differ from the saved ones after linking, so each input is looked up
            // by its linked UID: with kit inputs 5 and 9, UID 9 gets index 1. 0xFFFFFFFF marks an
            // input not found.
            input.internalIndex = 0xFFFFFFFFu;
            SubstanceInputDescriptor d{};
            for (uint32_t index = 0; substanceHandleGetInputDesc(handle, index, &d) == 0; ++index)
                if (d.uid == input.linkedUID)
                {
                    input.internalIndex = index;
                    break;
                }
            // Absence is accepted just for special inputs that were to be fixed as constants
            // before the link.
            if (input.internalIndex == 0xFFFFFFFFu && !(m->Has(ProceduralMaterialData::kConstantSpecialInputs) && input.IsSpecialConstant()))
                missing = true;
        }
        if (missing)
        {
            LogLinkError("Failed to pack substances (SubstanceInputDesc)", m->owner);
            m->flags |= ProceduralMaterialData::kBroken;
            continue;
        }
        record->AddUse();
        m->flags |= ProceduralMaterialData::kLinked;
        // Takes the block's own reference and drops the one to its former record, if it had
        // another.
        m->SetLinkedData(record);
        system->RegisterMaterial(handle, m->owner);
    }
    // If no block took the record, this is the last reference, and the record goes together with
    // its handle.
    record->Release();
}

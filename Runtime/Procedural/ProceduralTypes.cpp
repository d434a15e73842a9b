/*
 * Translates type and format codes between engine and kit, sizes mip chains, serializes the input
 * records and manages the memory that materials share. Package data and linked data are each
 * reference counted, and ProceduralMaterialData takes and drops its references through
 * SetPackageData and SetLinkedData. A linked record either owns its bytes or borrows them from a
 * package, so the package has to outlive a record that borrows from it.
 */
#include "Runtime/Procedural/ProceduralTypes.h"

#include <algorithm>
#include <cstring>

#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "Runtime/Serialize/TransferFunctions.h"

// Looks the count up by type: type 3 has 4 components and type 8 has 2. Types 5 to 7 and values
// outside the table give 0, so a loop over the components simply does nothing for them.
int SubstanceComponentCount(int internalType)
{
    static const int kCounts[11] = {1, 2, 3, 4, 1, 0, 0, 0, 2, 3, 4};
    return internalType >= 0 && internalType < 11 ? kCounts[internalType] : 0;
}

bool IsSubstanceIntegerType(int internalType) { return internalType == 4 || (internalType >= 8 && internalType <= 10); }

// Formats 32 and 33 share kit format 7, so 32 comes back from TextureFormatForKitPixelFormat as
// 33. A format not listed becomes 0, which comes back as 4.
uint32_t KitPixelFormatForTextureFormat(int textureFormat)
{
    switch (textureFormat)
    {
        case 10: return 1;
        case 12: return 17;
        case 32:
        case 33: return 7;
        case 34: return 11;
        default: return 0;
    }
}

// Unlike the opposite direction, an unknown code is reported, as -1, and has to be checked before
// use as a format.
int TextureFormatForKitPixelFormat(int kitFormat)
{
    switch (kitFormat)
    {
        case 0: return 4;
        case 1: return 10;
        case 7: return 33;
        case 11: return 34;
        case 17: return 12;
        default: return -1;
    }
}

int ProceduralFullMipChainLength(int width, int height) { return CalculateMipMapCount(std::max(width, 1), std::max(height, 1), 1); }

// A mipCount of 0 asks for the full chain. Each side is halved per level but stays at least 1: 8
// by 2 with 4 levels adds up 8x2, 4x1, 2x1 and 1x1.
uint32_t ProceduralImageChainSize(int width, int height, int format, int mipCount)
{
    const int levels = mipCount == 0 ? ProceduralFullMipChainLength(width, height) : mipCount;
    uint64_t total = 0;
    for (int level = 0; level < levels; ++level)
        total += CalculateImageSize64(std::max(1, width >> level), std::max(1, height >> level), format);
    // The sum is kept in 64 bits so that a chain too large for the return type yields 0 instead of
    // a small wrapped size.
    return total > 0xFFFFFFFFull ? 0 : (uint32_t)total;
}

// ---------------------------------------------------------------- serialized records

template <class TransferFunction>
void SubstanceValue::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(scalar[0], "scalar[0]");
    transfer.Transfer(scalar[1], "scalar[1]");
    transfer.Transfer(scalar[2], "scalar[2]");
    transfer.Transfer(scalar[3], "scalar[3]");
    transfer.Transfer(texture, "texture");
}

template <class TransferFunction>
void SubstanceEnumItem::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(value, "value");
    transfer.Transfer(text, "text");
}

template <class TransferFunction>
void SubstanceInput::Transfer(TransferFunction& transfer)
{
    // A remapping pass visits value alone, so an object reference added to another field would
    // have to be transferred in this branch too.
    if constexpr (TransferFunction::kIsRemapping)
    {
        transfer.Transfer(value, "value");
        return;
    }
    else
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(label, "label");
        transfer.Transfer(group, "group");
        transfer.Transfer(visibleIf, "visibleIf");
        transfer.Transfer(type, "type");
        transfer.Transfer(value, "value");
        transfer.Transfer(internalType, "internalType");
        transfer.Transfer(internalIndex, "internalIndex");
        transfer.Transfer(internalIdentifier, "internalIdentifier");
        transfer.Transfer(componentLabels, "componentLabels");
        transfer.Transfer(minimum, "minimum");
        transfer.Transfer(maximum, "maximum");
        transfer.Transfer(step, "step");
        transfer.Transfer(flags, "flags");
        // Contains and Insert search by halving and need sorted, unique UIDs. The set is put in
        // order before writing, which changes the record itself, and again after reading, since
        // saved data may hold another order.
        if constexpr (TransferFunction::kIsWriting)
            alteredTexturesUID.Normalize();
        transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
        if constexpr (TransferFunction::kIsReading)
            alteredTexturesUID.Normalize();
        transfer.Transfer(enumValues, "enumValues");
    }
}

// The Transfer bodies exist only in this source file, so each transfer class used elsewhere needs
// its instantiation here; leaving one out shows up as a link error.
#define ORVAN_PROCEDURAL_RECORD_TRANSFERS(Type)                               \
    template void Type::Transfer(BinaryWriteTransfer&);                       \
    template void Type::Transfer(BinaryReadTransfer&);                        \
    template void Type::Transfer(SwappedBinaryReadTransfer&);                 \
    template void Type::Transfer(PPtrRemapTransfer&);                         \
    template void Type::Transfer(TypeTreeBuildTransfer&);                     \
    template void Type::Transfer(TypeTreeReadTransfer&);
ORVAN_PROCEDURAL_RECORD_TRANSFERS(SubstanceValue)
ORVAN_PROCEDURAL_RECORD_TRANSFERS(SubstanceEnumItem)
ORVAN_PROCEDURAL_RECORD_TRANSFERS(SubstanceInput)
#undef ORVAN_PROCEDURAL_RECORD_TRANSFERS

bool SubstanceUIDSet::Contains(uint32_t uid) const { return std::binary_search(begin(), end(), uid); }

// Keeps the order that Contains relies on: 5 put into {3, 9} gives {3, 5, 9}, and a second 5
// changes nothing.
void SubstanceUIDSet::Insert(uint32_t uid)
{
    auto it = std::lower_bound(begin(), end(), uid);
    if (it == end() || *it != uid)
        insert(it, uid);
}

void SubstanceUIDSet::Normalize()
{
    // Sorting must come first, because std::unique drops just neighbouring duplicates: {7, 2, 7}
    // becomes {2, 7}.
    std::sort(begin(), end());
    erase(std::unique(begin(), end()), end());
}

// ---------------------------------------------------------------- shared package data

SubstancePackageData::~SubstancePackageData()
{
    // Ends the life of the pointers GetLinkedData gave out, so their users need a reference to the
    // package.
    for (auto& b : m_Linked)
        ORVAN_FREE(kMemSubstance, b.second.bytes);
}

void SubstancePackageData::Release()
{
    // fetch_sub returns the count before the decrement, so exactly one caller sees 1 and deletes.
    if (m_References.fetch_sub(1) == 1)
        delete this;
}

const uint8_t* SubstancePackageData::GetLinkedData(const std::string& name, size_t* size) const
{
    // For an unknown name the result is null and *size keeps its old value. The bytes found stay
    // the property of the package.
    auto it = m_Linked.find(name);
    if (it == m_Linked.end())
        return nullptr;
    if (size)
        *size = it->second.size;
    return it->second.bytes;
}

bool SubstancePackageData::SaveLinkedData(const std::string& name, const uint8_t* bytes, size_t size)
{
    // A stored block is never replaced, as linked records may already point at it.
    if (HasLinkedData(name))
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    // At least one byte is requested, so a null result means a failed allocation even when size is
    // 0.
    uint8_t* copy = static_cast<uint8_t*>(ORVAN_MALLOC_ALIGNED(kMemSubstance, std::max<size_t>(size, 1), 32));
    if (!copy)
    {
        WarningString("Could not allocate memory for a Substance package linked data");
        return false;
    }
    if (size)
        std::memcpy(copy, bytes, size);
    m_Linked[name] = Block{copy, size};
    return true;
}

// ---------------------------------------------------------------- linked data

uint64_t SubstanceLinkedData::BudgetBytes(int level)
{
    // Levels 0 to 2 give 64, 128 and 256 MiB. Level 3 gives 0, and a level outside 0 to 3 gives a
    // single byte.
    switch (level)
    {
        case 0: return 0x4000000ull;
        case 1: return 0x8000000ull;
        case 2: return 0x10000000ull;
        case 3: return 0;
        default: return 1;
    }
}

SubstanceLinkedData::~SubstanceLinkedData()
{
    // Borrowed bytes are left alone here; the package that stores them frees them.
    if (!notOwned && linkedData)
        ORVAN_FREE(kMemSubstance, const_cast<uint8_t*>(linkedData));
}

void SubstanceLinkedData::Release()
{
    if (m_References.fetch_sub(1) != 1)
        return;
    // The kit handle was created on linkedData, so it is released before the destructor frees
    // those bytes. With the system already gone, the kit is called directly.
    if (SubstanceSystem* system = GetSubstanceSystem())
    {
        system->ReleaseHandle(this);
        if (kitHandle)
            system->ReleaseKitObject(kitHandle);
    }
    else if (kitHandle)
        substanceHandleRelease(kitHandle);
    kitHandle = nullptr;
    delete this;
}

// Takes a private copy of bytes for this record. On failure it marks the whole batch broken and
// also drops the caller's reference, so after false the record must not be touched again.
bool SubstanceLinkedData::CopyLinkedData(const uint8_t* bytes, size_t size, const std::vector<ProceduralMaterialData*>& batch)
{
    uint8_t* copy = static_cast<uint8_t*>(ORVAN_MALLOC_ALIGNED(kMemSubstance, std::max<size_t>(size, 1), 32));
    if (!copy)
    {
        ErrorString("Could not allocate memory for Substance linked data");
        for (ProceduralMaterialData* m : batch)
            m->flags |= ProceduralMaterialData::kBroken;
        Release();
        return false;
    }
    if (size)
        std::memcpy(copy, bytes, size);
    linkedData = copy;
    linkedSize = size;
    notOwned = false;
    return true;
}

// ---------------------------------------------------------------- the data block

ProceduralMaterialData& ProceduralMaterialData::operator=(const ProceduralMaterialData& other)
{
    if (this == &other)
        return *this;
    owner = other.owner;
    // The setters add references, so both blocks end up sharing one linked record and one package;
    // the other members are copied.
    SetLinkedData(other.linkedData);
    SetPackageData(other.packageData);
    prototypeName = other.prototypeName;
    flags = other.flags;
    inputs = other.inputs;
    inputImages = other.inputImages;
    outputs = other.outputs;
    hash = other.hash;
    loadingBehavior = other.loadingBehavior;
    return *this;
}

ProceduralMaterialData::~ProceduralMaterialData()
{
    // Linked data goes first because a record with notOwned set points into memory of the package.
    SetLinkedData(nullptr);
    SetPackageData(nullptr);
}

void ProceduralMaterialData::SetPackageData(SubstancePackageData* data)
{
    if (data == packageData)
        return;
    // The new block is counted before the old one is released, and null just drops the present
    // reference.
    if (data)
        data->AddReference();
    if (packageData)
        packageData->Release();
    packageData = data;
}

void ProceduralMaterialData::SetLinkedData(SubstanceLinkedData* data)
{
    if (data == linkedData)
        return;
    if (data)
        data->AddReference();
    if (linkedData)
        linkedData->Release();
    linkedData = data;
}

// Gives up the package as well, so SetPackageData has to be called before the next link:
// PackSubstances marks a block without a package as broken.
void ProceduralMaterialData::ReleaseLinkedData()
{
    SetLinkedData(nullptr);
    SetPackageData(nullptr);
}

/*
 * Loads, checks and measures an avatar's constant, a blob that a read places in the avatar's own
 * allocator. Transfer reads the blob through a guard that remembers the first fault, then
 * ValidateAfterRead keeps the constant, strips its human part or drops it whole. Changes to the
 * constant raise m_ConstantChanges, and the user list is messaged after loading and before
 * destruction.
 */
#include "Runtime/Animation/Avatar.h"

#include "Runtime/Animation/Rozezaz/Retarget.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// Forwards to the avatar's allocator and keeps the first fault a reader reports.
class BlobReadGuard : public rozezaz::memory::Allocator
{
public:
    // Holds only a reference, so what is allocated through the guard belongs to the inner
    // allocator and outlives the guard.
    explicit BlobReadGuard(rozezaz::memory::Allocator& inner) : m_Inner(inner) {}
    void* Allocate(size_t size, size_t alignment) override { return m_Inner.Allocate(size, alignment); }
    void Deallocate(void* pointer) override { m_Inner.Deallocate(pointer); }
    void ReportBlobFault(const char* text) override
    {
        if (m_Fault.empty())
            m_Fault = text;
    }
    const core::string& GetFault() const { return m_Fault; }

private:
    rozezaz::memory::Allocator& m_Inner;
    core::string m_Fault;
};
// Lays allocations out as one block would, from a 16-byte aligned start.
class MeasuringAllocator : public rozezaz::memory::Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        // Rounds the end up to the alignment, then adds the size: an end of 20 with size 8 and
        // alignment 16 gives 32, then 40.
        m_End = (m_End + alignment - 1) / alignment * alignment + size;
        return m_Blocks.Allocate(size, alignment);
    }
    void Deallocate(void*) override {}
    size_t GetEnd() const { return m_End; }

private:
    rozezaz::memory::ChainedAllocator m_Blocks{1 << 16};
    size_t m_End = 0;
};
} // namespace

// Writes the constant to bytes and reads it back through a measuring allocator, so the size counts
// the allocations a read makes.
uint32_t MeasureAvatarConstantBlob(rozezaz::animation::AvatarConstant& constant, rozezaz::memory::Allocator& allocator)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter sink(bytes);
        BinaryWriteTransfer write;
        write.SetBlobAllocator(&allocator);
        write.GetCachedWriter().InitWrite(sink);
        constant.Transfer(write);
        write.GetCachedWriter().CompleteWriting();
    }
    MeasuringAllocator measure;
    rozezaz::animation::AvatarConstant* copy = measure.Construct<rozezaz::animation::AvatarConstant>(16);
    MemoryCacheReader source(bytes);
    BinaryReadTransfer read;
    read.SetBlobAllocator(&measure);
    read.GetCachedReader().InitRead(source, 0, static_cast<int64_t>(bytes.size()));
    copy->Transfer(read);
    read.GetCachedReader().End();
    // The chained allocator asks for the alignment slack of its last request too.
    return static_cast<uint32_t>(measure.GetEnd() + 15);
}

Avatar::Avatar(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

Avatar::~Avatar()
{
    m_UserList.Clear();
    // The constant lives in the allocator's memory, so the pointer is cleared before that memory
    // goes.
    m_Avatar = nullptr;
    m_Allocator.Release();
}

// Stores the pointer without copying: the constant must stay alive while the avatar uses it.
void Avatar::SetAvatarConstant(rozezaz::animation::AvatarConstant* constant, uint32_t blobSize)
{
    m_Avatar = constant;
    m_AvatarSize = blobSize;
    ++m_ConstantChanges;
}

void Avatar::DropConstant()
{
    m_Avatar = nullptr;
    m_Allocator.Release();
    ++m_ConstantChanges;
}

template <class TransferFunction>
void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::kIsRemapping)
        return;
    else
    {
        // Put back at the end, because the guard is a local and the transfer must not keep a
        // pointer to it.
        rozezaz::memory::Allocator* previous = transfer.GetBlobAllocator();
        BlobReadGuard guard(m_Allocator);
        transfer.SetBlobAllocator(&guard);
        // Goes before the blob, since a read needs the size to reserve the block.
        transfer.Transfer(m_AvatarSize, "m_AvatarSize");
        if constexpr (TransferFunction::kIsTypeTreeBuilding)
        {
            rozezaz::animation::AvatarConstant instance;
            transfer.Transfer(instance, "m_Avatar");
        }
        else
        {
            if constexpr (TransferFunction::kIsReading)
                if (!m_Avatar)
                {
                    // One block for the whole blob, but never more than the data could fill.
                    const int64_t left = transfer.GetCachedReader().GetBytesLeftInWindow();
                    // With 1000 bytes left, a stated size of 5000 reserves 2000 and one of 1500
                    // reserves 1500; with nothing left, the cap is 0.
                    const uint64_t cap = left > 0 ? static_cast<uint64_t>(left) * 2 : 0;
                    m_Allocator.Reserve(static_cast<size_t>(m_AvatarSize < cap ? m_AvatarSize : cap));
                    m_Avatar = m_Allocator.Construct<rozezaz::animation::AvatarConstant>(16);
                }
            if (m_Avatar)
                transfer.Transfer(*m_Avatar, "m_Avatar");
            else
            {
                // Without a constant a default one is transferred, so m_TOS still follows a
                // complete m_Avatar.
                rozezaz::animation::AvatarConstant scratch;
                transfer.Transfer(scratch, "m_Avatar");
            }
        }
        transfer.Transfer(m_TOS, "m_TOS");
        transfer.SetBlobAllocator(previous);
        if constexpr (TransferFunction::kIsReading)
        {
            ++m_ConstantChanges;
            ValidateAfterRead(guard.GetFault());
        }
    }
}

ORVAN_IMPLEMENT_SERIALIZE(Avatar)

void Avatar::ValidateAfterRead(const core::string& fault)
{
    if (!m_Avatar)
        return;
    CheckConsistency();
    // A reader fault comes first; the indices are checked only when the read reported none.
    const char* problem = fault.empty() ? rozezaz::animation::AvatarConstantCheckIndices(*m_Avatar) : fault.c_str();
    if (problem)
    {
        ErrorStringObject(FormatString("Avatar '%s' is not used: %s.", GetName(), problem).c_str(), GetInstanceID());
        DropConstant();
        return;
    }
    // Retargeting and the twist read these bones without a test: a human without one
    // stays a generic avatar.
    if (m_Avatar->isHuman())
    {
        const int32_t missing = rozezaz::human::HumanMissingRequiredBone(*m_Avatar->m_Human);
        if (missing >= 0)
        {
            ErrorStringObject(FormatString("Avatar '%s' is not humanoid: the human bone '%s' is not mapped.", GetName(),
                                           rozezaz::human::BoneName(missing))
                                  .c_str(),
                              GetInstanceID());
            // Only the human part goes; the avatar skeleton stays usable. The pointer m_Avatar
            // does not change, so the counter below is what shows the difference.
            m_Avatar->m_Human = nullptr;
            ++m_ConstantChanges;
        }
    }
}

void Avatar::CheckConsistency()
{
    Super::CheckConsistency();
    if (!m_Avatar || m_Avatar->m_Human.IsNull())
        return;
    const rozezaz::skeleton::Skeleton* hs = m_Avatar->m_Human->m_Skeleton.Get();
    const uint32_t n = hs ? hs->m_Count : 0;
    // The index map needs one entry per human skeleton node; a map of matching length is kept as
    // it is.
    if (n == 0 || n == m_Avatar->m_HumanSkeletonIndexCount)
        return;
    m_Avatar->m_HumanSkeletonIndexCount = n;
    int32_t* map = static_cast<int32_t*>(m_Allocator.Allocate(sizeof(int32_t) * n, 4));
    m_Avatar->m_HumanSkeletonIndexArray = map;
    if (!map)
    {
        // Keeps the count in step with the null array when the allocation fails.
        m_Avatar->m_HumanSkeletonIndexCount = 0;
        return;
    }
    for (uint32_t i = 0; i < n; ++i)
        map[i] = 0;
    if (const rozezaz::skeleton::Skeleton* as = m_Avatar->m_AvatarSkeleton.Get())
        rozezaz::skeleton::SkeletonBuildIndexMap(map, *hs, *as);
    else
        for (uint32_t i = 0; i < n; ++i)
            map[i] = -1;
}

void Avatar::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    MessageData data;
    m_UserList.SendMessage(kMessageOnDidModifyAvatar, data);
}

void Avatar::CleanupBeforeDestroy()
{
    MessageData data;
    // Sent before the base class cleans up, while the constant is still in place.
    m_UserList.SendMessage(kMessageOnDidModifyAvatar, data);
    Super::CleanupBeforeDestroy();
}

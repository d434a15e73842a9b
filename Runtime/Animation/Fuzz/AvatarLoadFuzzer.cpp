// libFuzzer target: avatar and muscle-clip bytes as the readers see them. The first byte
// picks the record (even: an Avatar object, odd: a clip's muscle clip) and the reader
// (bit 1: byte-swapped); the rest is the stream. What was read is then used as the
// evaluation would: a read avatar's constant passed its checks, so its skeletons are
// walked and its poses converted. Every input must end cleanly, within the memory a
// stream of its size can ask for.
#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Rozezaz/MuscleClip.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
bool Quiet(int, const char*, va_list) { return false; }

bool SetUpOnce()
{
    SetConsoleCallback(&Quiet);
    Thread::SetCurrentThreadAsMainThread();
    ExecuteStaticInitializers();
    InitializeAnimationModuleClasses();
    return true;
}

void UseSkeleton(const rozezaz::skeleton::Skeleton* s, const rozezaz::skeleton::SkeletonPose* local, rozezaz::memory::Allocator& a)
{
    if (!s || !local || s->m_Count == 0 || local->m_Count != s->m_Count)
        return;
    rozezaz::skeleton::SkeletonPose* global = rozezaz::skeleton::SkeletonPoseCreate(*s, a);
    if (global && global->m_Count == s->m_Count)
        rozezaz::skeleton::SkeletonPoseLocalToGlobal(*s, *local, *global);
}

struct ClipFields
{
    rozezaz::memory::ChainedAllocator alloc;
    uint32_t size = 0;
    rozezaz::animation::ClipMuscleConstant* constant = nullptr;
    template <class T>
    void Transfer(T& t)
    {
        rozezaz::animation::TransferMuscleClip(t, size, constant, alloc);
    }
};

template <class Reader, class T>
void ReadStream(T& value, const uint8_t* data, size_t size)
{
    MemoryCacheReader source(data, static_cast<int64_t>(size));
    Reader transfer;
    transfer.GetCachedReader().InitRead(source, 0, static_cast<int64_t>(size));
    value.Transfer(transfer);
    transfer.GetCachedReader().End();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = SetUpOnce();
    (void)ready;
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(body, body + length);
    if ((mode & 1) == 0)
    {
        Avatar* avatar = CreateObjectFromCode<Avatar>();
        if ((mode & 2) == 0)
            ReadObjectFromVector(*avatar, bytes);
        else
            ReadObjectFromVectorSwapped(*avatar, bytes);
        if (const rozezaz::animation::AvatarConstant* c = avatar->GetAvatarConstant())
        {
            UseSkeleton(c->m_AvatarSkeleton.Get(), c->m_AvatarSkeletonPose.Get(), avatar->GetAllocator());
            if (c->isHuman())
                UseSkeleton(c->m_Human->m_Skeleton.Get(), c->m_Human->m_SkeletonPose.Get(), avatar->GetAllocator());
        }
        DestroyObject(avatar);
    }
    else
    {
        ClipFields clip;
        if ((mode & 2) == 0)
            ReadStream<BinaryReadTransfer>(clip, body, length);
        else
            ReadStream<SwappedBinaryReadTransfer>(clip, body, length);
    }
    return 0;
}

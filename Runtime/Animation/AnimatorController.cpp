/*
 * Loads and stores controller assets, sizes their compiled constant for the builder and passes
 * clip changes on to the animators. A transfer points its blob allocator at the asset's own one,
 * so the constant and its parts live and go together. Once loaded, the asset joins the user lists
 * of its clips. Their messages then reach the controller, which sends its own message to its
 * users. On destruction the data is dropped first, then the users are told, then the links are
 * cut.
 */
#include "Runtime/Animation/AnimatorController.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// Lays allocations out as one block would, from a 16-byte aligned start.
class ControllerMeasuringAllocator : public rozezaz::memory::Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        // Rounds the end up to the alignment, then adds the size: with the end at 20, a request of
        // 8 bytes aligned to 8 starts at 24 and moves the end to 32.
        m_End = (m_End + alignment - 1) / alignment * alignment + size;
        // The real memory comes from blocks whose own layout does not enter the count.
        return m_Blocks.Allocate(size, alignment);
    }
    void Deallocate(void*) override {}
    size_t GetEnd() const { return m_End; }

private:
    rozezaz::memory::ChainedAllocator m_Blocks{1 << 16};
    size_t m_End = 0;
};
} // namespace

// Writes the constant to a temporary buffer and reads it back through the measuring allocator, so
// the count follows the requests a real read makes, in their order.
uint32_t MeasureControllerConstantBlob(rozezaz::animation::ControllerConstant& constant, rozezaz::memory::Allocator& allocator)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter sink(bytes);
        BinaryWriteTransfer write;
        write.SetBlobAllocator(&allocator);
        write.GetCachedWriter().InitWrite(sink);
        constant.Transfer(write);
        // Must come before the read below, which takes its length from the finished buffer.
        write.GetCachedWriter().CompleteWriting();
    }
    ControllerMeasuringAllocator measure;
    // The root record is made through the measuring allocator too, with the alignment
    // TransferControllerData uses, so its own size is counted.
    rozezaz::animation::ControllerConstant* copy = measure.Construct<rozezaz::animation::ControllerConstant>(8);
    MemoryCacheReader source(bytes);
    BinaryReadTransfer read;
    read.SetBlobAllocator(&measure);
    read.GetCachedReader().InitRead(source, 0, static_cast<int64_t>(bytes.size()));
    copy->Transfer(read);
    read.GetCachedReader().End();
    // The chained allocator asks for the alignment slack of its last request too.
    return static_cast<uint32_t>(measure.GetEnd() + 15);
}

RuntimeAnimatorController::RuntimeAnimatorController(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
RuntimeAnimatorController::~RuntimeAnimatorController() = default;

void RuntimeAnimatorController::RebuildClipLinks()
{
    // A copy, so a change to the controller's list during the lookups cannot upset the loop.
    const std::vector<PPtr<AnimationClip>> clips = GetAnimationClips();
    m_ClipLinks.Clear();
    for (const PPtr<AnimationClip>& p : clips)
        if (auto* clip = dynamic_cast<AnimationClip*>(FindObjectByInstanceID(p.GetInstanceID())))
            m_ClipLinks.AddUser(clip->GetUserList());
}

void RuntimeAnimatorController::CleanupBeforeDestroy()
{
    // The message goes out while the user list is still filled; cleared first, it would reach
    // nobody.
    MessageData data;
    m_Users.SendMessage(kMessageOnDidModifyAnimatorController, data);
    m_ClipLinks.Clear();
    m_Users.Clear();
    Super::CleanupBeforeDestroy();
}

void RuntimeAnimatorController::InitializeClass()
{
    // One handler serves both clip messages. It sends fresh message data, so users learn that
    // something changed but not which clip.
    const MessagePtr tellUsers = [](Object* receiver, int, MessageData&) {
        MessageData data;
        static_cast<RuntimeAnimatorController*>(receiver)->m_Users.SendMessage(kMessageOnDidModifyAnimatorController, data);
    };
    RegisterMessageCallback(ClassID(RuntimeAnimatorController), kMessageOnDidModifyMotion, tellUsers, 0);
    RegisterMessageCallback(ClassID(RuntimeAnimatorController), kMessageOnDidDeleteMotion, tellUsers, 0);
}

template <class TransferFunction>
void RuntimeAnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

ORVAN_IMPLEMENT_SERIALIZE(RuntimeAnimatorController)

AnimatorController::AnimatorController(MemoryLabel label, ObjectCreationMode mode) : RuntimeAnimatorController(label, mode) {}

AnimatorController::~AnimatorController() { DropData(); }

void AnimatorController::DropData()
{
    // The constant lies in the allocator's memory, so the pointer is nulled before that memory is
    // released. Both cleanup and the destructor come here, so each step must bear being repeated.
    m_Controller = nullptr;
    m_TOS.clear();
    m_Allocator.Release();
    m_AnimationClips.clear();
    m_StateMachineBehaviours.clear();
    m_StateMachineBehaviourVectorDescription = StateMachineBehaviourVectorDescription();
    m_MultiThreadedStateMachine = true;
}

void AnimatorController::AwakeAfterLoad(int awakeMode)
{
    // Reading fills the clip list directly, without SetAnimationClips, so the links have to be
    // made here.
    Super::AwakeAfterLoad(awakeMode);
    RebuildClipLinks();
}

void AnimatorController::CleanupBeforeDestroy()
{
    // Dropped before the base class sends its message, so an animator that reacts by asking for
    // the constant gets null.
    DropData();
    Super::CleanupBeforeDestroy();
}

core::string AnimatorController::GetStringFromHash(uint32_t hash) const
{
    // An unknown hash gives an empty string, not an error.
    auto it = m_TOS.find(hash);
    return it == m_TOS.end() ? core::string() : it->second;
}

template <class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    if constexpr (!TransferFunction::kIsRemapping)
        transfer.Align();
    TransferControllerData(transfer);
}

template <class TransferFunction>
void AnimatorController::TransferControllerData(TransferFunction& transfer)
{
    // Kept to be put back at the end; a return added in between would leave the transfer
    // allocating from this asset.
    rozezaz::memory::Allocator* previous = transfer.GetBlobAllocator();
    transfer.SetBlobAllocator(&m_Allocator);
    if constexpr (TransferFunction::kIsRemapping)
    {
        // Remapping only concerns object references, and these two lists hold all of this class's
        // own.
        transfer.Transfer(m_AnimationClips, "m_AnimationClips");
        transfer.Transfer(m_StateMachineBehaviours, "m_StateMachineBehaviours");
    }
    else
    {
        // The order of these fields is the stored order. The size has to precede the constant,
        // because it decides how much is reserved for it.
        transfer.Transfer(m_ControllerSize, "m_ControllerSize");
        if constexpr (TransferFunction::kIsTypeTreeBuilding)
        {
            // Building a type tree needs only the layout, so a temporary is described and
            // m_Controller stays as it is.
            rozezaz::animation::ControllerConstant instance;
            transfer.Transfer(instance, "m_Controller");
        }
        else
        {
            // An existing constant is transferred in place. Without one an empty constant is made,
            // also when writing.
            if (!m_Controller)
            {
                size_t reserve = m_ControllerSize;
                if constexpr (TransferFunction::kIsReading)
                {
                    // One block for the whole constant, but never more than the data could fill.
                    const int64_t left = transfer.GetCachedReader().GetBytesLeftInWindow();
                    // With 3000 bytes left the cap is 6000: a stored size of 1000000 reserves
                    // 6000, one of 500 reserves 500. With nothing left no block is reserved ahead.
                    const uint64_t cap = left > 0 ? static_cast<uint64_t>(left) * 2 : 0;
                    reserve = static_cast<size_t>(m_ControllerSize < cap ? m_ControllerSize : cap);
                }
                if (reserve)
                    m_Allocator.Reserve(reserve);
                m_Controller = m_Allocator.Construct<rozezaz::animation::ControllerConstant>(8);
            }
            if (m_Controller)
                transfer.Transfer(*m_Controller, "m_Controller");
            else
            {
                // If no constant could be made, a temporary takes its place so that the fields
                // after it are still read from the right position.
                rozezaz::animation::ControllerConstant scratch;
                transfer.Transfer(scratch, "m_Controller");
            }
        }
        transfer.Transfer(m_TOS, "m_TOS");
        transfer.Transfer(m_AnimationClips, "m_AnimationClips");
        transfer.Transfer(m_StateMachineBehaviourVectorDescription, "m_StateMachineBehaviourVectorDescription");
        transfer.Transfer(m_StateMachineBehaviours, "m_StateMachineBehaviours");
        transfer.Transfer(m_MultiThreadedStateMachine, "m_MultiThreadedStateMachine", kHiddenFieldFlag);
        transfer.Align();
    }
    transfer.SetBlobAllocator(previous);
}

ORVAN_IMPLEMENT_SERIALIZE(AnimatorController)

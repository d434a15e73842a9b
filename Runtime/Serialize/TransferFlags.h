#pragma once
// Transfer flags (the first word of every transfer back end) and the meta flags
// that a walk gives with each field.
#include <cstdint>

enum TransferInstructionFlags : uint32_t
{
    kNoTransferInstructionFlags = 0,
    // References are stored file-local (m_FileID, m_PathID) and converted through
    // the persistent manager; without it a reference travels as its instance ID.
    kReadWriteFromSerializedFile = 0x1,
    // Nodes flagged kNoTypeTreeIndexFlag get index -1 in the type tree.
    kSkipFlaggedFieldIndices = 0x20,
    // The stored data has the other byte order (stored-tree reader).
    kSwapEndianess = 0x200,
    // A generated tree that is compared with a stored one; no back end tests it.
    kGeneratingTypeTreeForComparison = 0x2000,
    // Copying one object's fields into another: a component keeps its own owner.
    kIgnoreOwnerReference = 0x4000,
    // References read for the persistent manager resolve through the loading-thread path.
    kLoadReferencesOnLoadingThread = 0x800000,
    // Compressed clips leave their packed rotation curves out of the stream.
    kDontTransferCompressedRotations = 0x2000000,
    // The read side of an in-memory copy; no back end tests it.
    kIsCloningObject = 0x10000000,
};

enum TransferMetaFlags : uint32_t
{
    kNoMetaFlags = 0,
    kHiddenFieldFlag = 0x1,
    kNotEditableFlag = 0x10,
    // A collector of referenced objects follows references that carry it.
    kStrongReferenceFlag = 0x40,
    kToggleFieldFlag = 0x100,
    kDebugOnlyFieldFlag = 0x800,
    // No index in the type tree when built with kSkipFlaggedFieldIndices.
    kNoTypeTreeIndexFlag = 0x1000,
    // The stream is aligned to 4 after the field's data.
    kAlignBytesFlag = 0x4000,
    // Type trees only: a descendant carries kAlignBytesFlag.
    kAnyChildAlignedFlag = 0x8000,
    kOwnerReferenceFlag = 0x10000,
    kNotInJsonFlag = 0x80000,
    // A small fixed vector (position, rotation, scale, colour): its type-tree node
    // carries it so tools show the value on one line.
    kVectorFieldFlag = 0x200000,
};

#pragma once
// Instantiates a record's field walk for every back end (for records that are not objects).
#include "Runtime/Serialize/TransferFunctions.h"

#define ORVAN_INSTANTIATE_TRANSFER(Type)                                                   \
    template void Type::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);               \
    template void Type::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);                 \
    template void Type::Transfer<SwappedBinaryReadTransfer>(SwappedBinaryReadTransfer&);   \
    template void Type::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);                   \
    template void Type::Transfer<TypeTreeBuildTransfer>(TypeTreeBuildTransfer&);           \
    template void Type::Transfer<TypeTreeReadTransfer>(TypeTreeReadTransfer&);

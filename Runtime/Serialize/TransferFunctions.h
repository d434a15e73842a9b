#pragma once
// Everything a class's .cpp needs to compile its walk for every back end.
//
//   // in the header, inside the class:   ORVAN_DECLARE_SERIALIZE(NamedObject)
//   // in the .cpp, after the walk:       ORVAN_IMPLEMENT_SERIALIZE(NamedObject)
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Serialize/TypeTreeReadTransfer.h"

// The six virtual transfer operations of a class: four run the walk, the two
// type-tree ones wrap it in the root "Base" typed with the class name. The walk is
// instantiated here for every back end, so derived classes in other files can
// call it as Super::Transfer.
#define ORVAN_IMPLEMENT_SERIALIZE(ClassName)                                                                        \
    template void ClassName::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);                                   \
    template void ClassName::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);                                     \
    template void ClassName::Transfer<SwappedBinaryReadTransfer>(SwappedBinaryReadTransfer&);                       \
    template void ClassName::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);                                       \
    template void ClassName::Transfer<TypeTreeBuildTransfer>(TypeTreeBuildTransfer&);                               \
    template void ClassName::Transfer<TypeTreeReadTransfer>(TypeTreeReadTransfer&);                                 \
    void ClassName::TransferWrite(BinaryWriteTransfer& transfer) { Transfer(transfer); }                            \
    void ClassName::TransferRead(BinaryReadTransfer& transfer) { Transfer(transfer); }                              \
    void ClassName::TransferRemap(PPtrRemapTransfer& transfer) { Transfer(transfer); }                              \
    void ClassName::TransferReadSwapped(SwappedBinaryReadTransfer& transfer) { Transfer(transfer); }                \
    void ClassName::TransferTypeTree(TypeTreeBuildTransfer& transfer) { transfer.TransferRoot(*this, ClassName::GetClassStringStatic()); } \
    void ClassName::TransferReadByTypeTree(TypeTreeReadTransfer& transfer) { transfer.TransferRoot(*this, ClassName::GetClassStringStatic()); }

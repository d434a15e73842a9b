#include "Runtime/Loading/Settings/LaterManagers.h"

#include "Runtime/Serialize/TransferFunctions.h"

#define ORVAN_EMPTY_WALK(Name)                                      \
    template <class TransferFunction>                               \
    void Name::Transfer(TransferFunction& transfer)                 \
    {                                                               \
        Super::Transfer(transfer);                                  \
    }                                                               \
    ORVAN_IMPLEMENT_SERIALIZE(Name)

ORVAN_EMPTY_WALK(GraphicsSettings)

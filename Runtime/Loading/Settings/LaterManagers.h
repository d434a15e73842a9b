#pragma once
// Global managers whose stored fields come with their own modules: registered
// now under their class identifiers and names, with an empty stored walk.
#include "Runtime/Loading/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Objects/GameManager.h"

#define ORVAN_EMPTY_GLOBAL_MANAGER(Name)                                                     \
    class Name : public GlobalGameManager                                                    \
    {                                                                                        \
        ORVAN_DECLARE_OBJECT(Name, GlobalGameManager)                                        \
        ORVAN_DECLARE_SERIALIZE(Name)                                                        \
    protected:                                                                               \
        Name(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {} \
        ~Name() override {}                                                                  \
    };

ORVAN_EMPTY_GLOBAL_MANAGER(GraphicsSettings)
#undef ORVAN_EMPTY_GLOBAL_MANAGER

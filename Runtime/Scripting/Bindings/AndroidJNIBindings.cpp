/*
 * Binds the script-side JNI calls to stubs that ignore their arguments, so script code written for
 * Android still finds every listed entry point here. Three macros expand the handle, value and
 * void call lists into registrations, and the proxy helper is added by hand.
 */
#include "Runtime/Scripting/Bindings/AndroidJNIBindings.h"

#include "ScriptApi/AndroidJNI.h"

namespace
{
using namespace OrvanEngine;

// Handle calls answer through a trailing pointer, which is zeroed when present. The pack stands
// before that parameter and cannot be deduced, so each registration spells out its types.
template <class... A>
void StoreNoHandle(A..., intptr_t* result)
{
    if (result)
        *result = 0;
}
} // namespace

void RegisterAndroidJNIBindings()
{
#define ORVAN_JNI_REGISTER_HANDLE(Name, Params, ...)                                                                      \
    RegisterInternalCall("OrvanEngine.AndroidJNI::INTERNAL_CALL_" #Name, &StoreNoHandle<__VA_ARGS__>);
// R{} value-initialises the result, which gives 0, null or false by type.
#define ORVAN_JNI_REGISTER_VALUE(Name, Params, R, ...)                                                                    \
    RegisterInternalCall("OrvanEngine.AndroidJNI::" #Name, +[](__VA_ARGS__) -> R { return R{}; });
#define ORVAN_JNI_REGISTER_VOID(Name, Params, ...) RegisterInternalCall("OrvanEngine.AndroidJNI::" #Name, +[](__VA_ARGS__) {});
    ORVAN_JNI_HANDLE_CALLS(ORVAN_JNI_REGISTER_HANDLE)
    ORVAN_JNI_VALUE_CALLS(ORVAN_JNI_REGISTER_VALUE)
    ORVAN_JNI_VOID_CALLS(ORVAN_JNI_REGISTER_VOID)
#undef ORVAN_JNI_REGISTER_HANDLE
#undef ORVAN_JNI_REGISTER_VALUE
#undef ORVAN_JNI_REGISTER_VOID
    RegisterInternalCall("OrvanEngine.AndroidJNIHelper::INTERNAL_CALL_CreateJavaProxy", +[](AndroidJavaProxy*, intptr_t* result) {
        if (result)
            *result = 0;
    });
}

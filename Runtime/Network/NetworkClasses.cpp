/*
 * Hands a fixed table of three networking classes to the class registry, at most once. The same
 * call is reachable directly and through the static entry's callback; whichever comes first does
 * the work and a local flag makes the later ones return at once.
 */
#include "Runtime/Network/NetworkClasses.h"

#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Objects/ClassRegistry.h"

namespace
{
const ClassImplementation kNetworkImplementations[] = {
    {ClassID(NetworkView), &RegisterClassDescriptor<NetworkView>, nullptr, nullptr, nullptr},
    {ClassID(NetworkManager), &RegisterClassDescriptor<NetworkManager>, nullptr, nullptr, nullptr},
    {ClassID(MasterServerInterface), &RegisterClassDescriptor<MasterServerInterface>, nullptr, nullptr, nullptr},
};

// A program that links the module has its classes before any are registered.
void AddNetworkModuleClassesAtStart(void*) { AddNetworkModuleClasses(); }
StaticInitCleanupEntry s_NetworkClasses(&AddNetworkModuleClassesAtStart, nullptr, 0);
} // namespace

void AddNetworkModuleClasses()
{
    static bool added = false;
    if (added)
        return;
    // Set before the table is handed over, so a call nested in the registration would also return.
    added = true;
    AddClassImplementations(kNetworkImplementations, sizeof(kNetworkImplementations) / sizeof(kNetworkImplementations[0]));
}

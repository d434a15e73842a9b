#pragma once
// The legacy networking module's classes (the network view and the network manager).
void AddNetworkModuleClasses();

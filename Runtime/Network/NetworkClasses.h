#pragma once
// The legacy networking module's classes (the network view).
void AddNetworkModuleClasses();

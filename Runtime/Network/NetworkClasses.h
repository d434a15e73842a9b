#pragma once
// The legacy networking module's classes (the network view, the network manager and the master server's).
void AddNetworkModuleClasses();

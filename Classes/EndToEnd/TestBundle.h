#pragma once
// A small application bundle for running the player without the data builder:
// Info.json, Device.json and Data/globalgamemanagers with the six managers the
// start without graphics loads. The program's classes must be registered and
// the persistent manager must exist.
#include <string>

bool WriteTestBundle(const std::string& folder, std::string* error);

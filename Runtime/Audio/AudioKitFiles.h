#pragma once
// The file callbacks the kit reads every sound file through: names relative to
// the player's data folder, opened through the engine's file system.
#include <string>

#include "Platform/AudioKit/AudioKit.h"

void SetAudioFileRoot(const std::string& folder);
const std::string& GetAudioFileRoot();
audiokit::FileSystem GetAudioKitFileSystem();

#pragma once
// The engine side of OrvanEngine.AudioClip and OrvanEngine.AudioSource.
void RegisterAudioBindings();   // OrvanEngine.AudioClip, AudioMixer, AudioSettings (audio clock), AudioSource

#include <cstdint>

// Clips made by script code that stream: their readers write what the kit asks for, once a
// frame before the kit's update (a reader may destroy its clip: nothing is kept across it).
void RegisterGeneratedClipStream(int32_t clipInstanceID);
void PumpGeneratedClipStreams();

#pragma once
// The engine side of OrvanEngine.AudioClip and OrvanEngine.AudioSource.
void RegisterAudioBindings();   // OrvanEngine.AudioClip, AudioMixer, AudioSettings (audio clock), AudioSource

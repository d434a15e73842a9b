#pragma once
// Checks of the game's sound data as the builder reads it:
//   Config/GameAudio.json   every sound has a unique id, a clip "Audio/<Name>.sound"
//                           whose description is in the resources and a finite volume
//                           of at least 0; every group a unique id and only sounds of
//                           the table; floor music only music of the table; a sound the
//                           table lists is no `SoundId` member (those have their prefabs)
//   Config/AudioGroupsData.json  every group a unique key other than 0 and sound names, each
//                           a `SoundId` member with its prefab Prefabs/AudioSources/<name>
//   Prefabs/AudioSources/<name>.prefab.json  named after a member, an AudioSource with a clip
//   <any>.prefab.json       a sound view, sound configuration or hero attack sound
//                           names only groups (and voices only sounds) of that table
//   <any>.prefab.json       a combat feedback view's rules have keys from -1 to 13 and
//                           triggers the model's animator controller has
// Reasons name the member and the value; the caller adds the file.
#include <string>

bool CheckGameAudioTable(const std::string& bytes, const std::string& resourcesRoot, std::string& reason);
bool CheckAudioGroupsData(const std::string& bytes, const std::string& resourcesRoot, std::string& reason);
bool CheckSoundPrefab(const std::string& relative, const std::string& bytes, std::string& reason);
// True for a prefab without sound components.
bool CheckPrefabSounds(const std::string& bytes, const std::string& resourcesRoot, std::string& reason);
bool CheckPrefabFeedbackRules(const std::string& bytes, const std::string& resourcesRoot, std::string& reason);

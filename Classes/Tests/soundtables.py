# The game's sound data as the player cases read it, apart from the game's code: the
# audio table's own sounds and groups, every SoundId member (from the game's header)
# with the clip its prefab Prefabs/AudioSources/<name> names, and the groups data's
# groups with their names read as members. Returned in the table's form:
# {"sounds": [{"id", "clip": "Audio/<Name>.sound"}], "groups": [{"id", "sounds": [ids]}]}.
import json
import os
import re


def load(assets):
    resources = os.path.join(assets, "Resources")
    table = json.load(open(os.path.join(resources, "Config", "GameAudio.json")))
    sounds, groups = list(table.get("sounds", [])), list(table.get("groups", []))
    header = open(os.path.join(assets, "..", "Game", "Presentation", "Audio", "SoundIds.h")).read()
    members = {name: int(value) for name, value in re.findall(r"X\((\w+), (\d+)\)", header)}
    for name, value in members.items():
        prefab = json.load(open(os.path.join(resources, "Prefabs", "AudioSources", name + ".prefab.json")))
        source = next(c for c in prefab["components"] if c.get("class") == "AudioSource")
        clip = source["m_audioClip"]
        assert clip.startswith("Assets/Resources/") and clip.endswith(".json"), clip
        sounds.append({"id": value, "clip": clip[len("Assets/Resources/"):-len(".json")], "volume": source.get("m_Volume", 1)})
    data = json.load(open(os.path.join(resources, "Config", "AudioGroupsData.json")))
    for entry in data["groups"]:
        groups.append({"id": entry["key"], "sounds": [members[name] for name in entry["sounds"]]})
    return {"sounds": sounds, "groups": groups}

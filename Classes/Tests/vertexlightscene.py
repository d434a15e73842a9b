# The scenes of player_vertex_lights_test.sh, made from a copy of Assets: the shadow scene with
# its sun's shadows off, the quality level's pixel lights set, and the lights of each run.
#   plain, lamp: no pixel lights beside the sun; lamp adds the point light "Lamp".
#   four, five: the cube alone, four pixel lights round it; five adds a fifth, weaker one.
import json

LAMP = {"position": [0, 2.5, -2.5], "range": 40, "intensity": 1.0, "colour": {"r": 1, "g": 0.8, "b": 0.6, "a": 1}}
ROUND = [([3, 2, -3], 1.0), ([-3, 2, -3], 0.9), ([3, 3, 3], 0.8), ([-3, 1, 2], 0.7)]
FIFTH = ([0, 3, -3.5], 0.3)


def level(pixel_lights):
    return {"name": "Fantastic", "pixelLightCount": pixel_lights, "shadows": 2, "shadowResolution": 2, "shadowProjection": 1,
            "shadowCascades": 4, "shadowDistance": 150, "shadowNearPlaneOffset": 2, "shadowCascade2Split": 0.33333334,
            "shadowCascade4Split": {"x": 0.06666667, "y": 0.2, "z": 0.46666667}, "blendWeights": 4, "textureQuality": 0,
            "anisotropicTextures": 2, "antiAliasing": 2, "softParticles": True, "softVegetation": True,
            "realtimeReflectionProbes": True, "billboardsFaceCameraPosition": True, "vSyncCount": 1, "lodBias": 2.0,
            "maximumLODLevel": 0, "particleRaycastBudget": 4096, "asyncUploadTimeSlice": 2, "asyncUploadBufferSize": 4}


def point(name, position, intensity, colour=None, reach=12):
    return {"m_Name": name, "components": [
        {"class": "Transform", "m_LocalPosition": position},
        {"class": "Light", "m_Type": 2, "m_Color": colour or {"r": 1, "g": 1, "b": 1, "a": 1}, "m_Intensity": intensity,
         "m_Range": reach}]}


def apply(root, run):
    path = root + "/ProjectSettings/GlobalGameManagers.json"
    managers = json.load(open(path))
    managers["BuildSettings"]["scenes"] = ["Assets/Scenes/Shadows.scene"]
    managers["QualitySettings"] = {"m_CurrentQuality": 0, "m_QualitySettings": [level(0 if run in ("plain", "lamp") else 4)]}
    json.dump(managers, open(path, "w"), indent=1)
    path = root + "/Scenes/Shadows.scene.json"
    scene = json.load(open(path))
    for o in scene["gameObjects"]:
        for c in o["components"]:
            if c["class"] == "Light":
                c["m_Shadows"]["m_Type"] = 0
    if run == "lamp":
        scene["gameObjects"].append(point("Lamp", LAMP["position"], LAMP["intensity"], LAMP["colour"], LAMP["range"]))
    if run in ("four", "five"):
        scene["gameObjects"] = [o for o in scene["gameObjects"] if o["m_Name"] != "Floor"]
        lights = ROUND + ([FIFTH] if run == "five" else [])
        scene["gameObjects"] += [point("Round%d" % i, p, s) for i, (p, s) in enumerate(lights)]
    json.dump(scene, open(path, "w"), indent=1)

# The shadow scene with a second, dimmer directional light ("Moon") beside its sun, for
# player_further_shadow_test.sh: the sun stays the main light (and keeps its shadow), the
# moon is a further pixel light whose shadow falls the other way. Its numbers live here
# once, for the scene the player draws and for the checks that work out the expected frame.
import localshadowscene

# Travelling towards +x, a little towards -z, down: the moon's shadow falls to the cube's right.
FORWARD = (0.7, -0.6, -0.2)
INTENSITY = 0.5
# Below 1, so that a shadow drawn at the wrong strength (or at full strength) shows.
STRENGTH = 0.75


def apply(scene, deferred, moon_shadows):
    light = {"class": "Light", "m_Type": 1, "m_Color": {"r": 1, "g": 1, "b": 1, "a": 1}, "m_Intensity": INTENSITY,
             "m_Shadows": {"m_Type": 1 if moon_shadows else 0, "m_Strength": STRENGTH, "m_Bias": 0.05, "m_NormalBias": 0.4}}
    scene["gameObjects"].append({"m_Name": "Moon", "components": [
        {"class": "Transform", "m_LocalRotation": list(localshadowscene.look_rotation(FORWARD))}, light]})
    for o in scene["gameObjects"]:
        for c in o["components"]:
            if c["class"] == "Camera" and deferred:
                c["m_RenderingPath"] = 2

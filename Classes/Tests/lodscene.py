# The shadow scene with its cube replaced by a LOD group of two cubes, for
# player_lod_scene_test.sh: level 0 stands left of the floor's centre, level 1 right of it,
# so a frame shows which level the camera drew and which one cast. The group's numbers live
# here once, for the scenes the player draws and for the checks that work out the frames.
import math

NEAR_AT = (-1.5, 0.5, 0.0)
FAR_AT = (1.5, 0.5, 0.0)
GROUP_AT = (0.0, 0.5, 0.0)
SIZE = 1.0
# Screen-relative heights per run: the camera sees the group at a height of about 0.25
# (size / (distance x 2 tan(fov / 2)) x the quality level's LOD bias).
HEIGHTS = {"level0": (0.05, 0.01), "level1": (0.9, 0.01), "culled": (0.9, 0.5), "fade": (0.2, 0.01)}
# Level 0's cross-fade band in the fading run, as a fraction of its height span.
FADE_WIDTH = 0.5
# The default quality level's LOD bias (the player starts on the highest level).
LOD_BIAS = 2.0
CROSS_FADE_MATERIAL = "Assets/Resources/Materials/LODCrossFade.material"


def cube(name, at, material):
    return {"m_Name": name, "components": [
        {"class": "Transform", "m_LocalPosition": list(at)},
        {"class": "MeshFilter", "m_Mesh": "Assets/Resources/Meshes/Cube.mesh"},
        {"class": "MeshRenderer", "m_Materials": [material]}]}


def apply(scene, run, levels):
    """Replaces the cube by the two levels; `levels` "group" puts them in a LOD group,
    "near" or "far" keeps only that cube, with no group (the reference frames)."""
    lit = [c for o in scene["gameObjects"] if o["m_Name"] == "Cube" for c in o["components"] if c["class"] == "MeshRenderer"][0]["m_Materials"][0]
    material = CROSS_FADE_MATERIAL if run == "fade" else lit
    scene["gameObjects"] = [o for o in scene["gameObjects"] if o["m_Name"] != "Cube"]
    if levels in ("group", "near"):
        scene["gameObjects"].append(cube("NearLevel", NEAR_AT, material))
    if levels in ("group", "far"):
        scene["gameObjects"].append(cube("FarLevel", FAR_AT, material))
    if levels != "group":
        return
    h0, h1 = HEIGHTS[run]
    scene["gameObjects"].append({"m_Name": "Levels", "components": [
        {"class": "Transform", "m_LocalPosition": list(GROUP_AT)},
        {"class": "LODGroup", "m_Size": SIZE, "m_FadeMode": 1 if run == "fade" else 0, "m_LODs": [
            {"screenRelativeHeight": h0, "fadeTransitionWidth": FADE_WIDTH if run == "fade" else 0,
             "renderers": [{"renderer": "NearLevel:MeshRenderer"}]},
            {"screenRelativeHeight": h1, "fadeTransitionWidth": 0, "renderers": [{"renderer": "FarLevel:MeshRenderer"}]}]}]})


def shares(scene):
    """The fading run's (level 0, level 1) shares of the cross-fade, by the selection rules:
    the metric is the camera's distance to the group times 2 tan(fov / 2) / bias, level 0
    gives way at size / height and fades over the band before that threshold."""
    cam_t = [c for o in scene["gameObjects"] if o["m_Name"] == "Camera" for c in o["components"] if c["class"] == "Transform"][0]
    cam = [c for o in scene["gameObjects"] if o["m_Name"] == "Camera" for c in o["components"] if c["class"] == "Camera"][0]
    distance = math.dist(cam_t["m_LocalPosition"], GROUP_AT)
    metric = distance * 2 * math.tan(math.radians(cam["field of view"]) / 2) / LOD_BIAS
    h0 = HEIGHTS["fade"][0]
    threshold = SIZE / h0
    band = threshold - SIZE / (h0 + FADE_WIDTH * (1 - h0))
    assert 0 < threshold - metric < band, "the camera must stand in level 0's band"
    fade = (threshold - metric) / band
    return fade, 1 - fade

# The shadow scene with its sun replaced by a spot or a point light ("Lamp"), for
# player_local_shadow_test.sh: the light's numbers live here once, for the scene the
# player draws and for the checks that work out the expected frame.
import math


SPOT = {"position": (1.5, 3.0, -1.5), "target": (-0.5, 0.0, 1.0), "range": 12.0, "angle": 100.0}
POINT = {"position": (1.2, 2.5, -1.2), "range": 10.0}
# Below 1, so that a shadow drawn at the wrong strength (or at full strength) shows.
STRENGTH = 0.75


def look_rotation(forward):
    """The quaternion (x, y, z, w) whose +Z is forward and whose +Y leans to world up."""
    n = math.sqrt(sum(c * c for c in forward))
    f = [c / n for c in forward]
    up = (0.0, 1.0, 0.0)
    r = (up[1] * f[2] - up[2] * f[1], up[2] * f[0] - up[0] * f[2], up[0] * f[1] - up[1] * f[0])
    rn = math.sqrt(sum(c * c for c in r))
    r = [c / rn for c in r]
    u = (f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0])
    # Columns right, up, forward.
    m00, m01, m02 = r[0], u[0], f[0]
    m10, m11, m12 = r[1], u[1], f[1]
    m20, m21, m22 = r[2], u[2], f[2]
    trace = m00 + m11 + m22
    if trace > 0:
        s = math.sqrt(trace + 1.0) * 2
        return ((m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s)
    if m00 > m11 and m00 > m22:
        s = math.sqrt(1.0 + m00 - m11 - m22) * 2
        return (0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s)
    if m11 > m22:
        s = math.sqrt(1.0 + m11 - m00 - m22) * 2
        return ((m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s)
    s = math.sqrt(1.0 + m22 - m00 - m11) * 2
    return ((m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s)


def apply(scene, kind, deferred, shadows):
    objects = [o for o in scene["gameObjects"] if o["m_Name"] != "Sun"]
    light = {"class": "Light", "m_Color": {"r": 1, "g": 1, "b": 1, "a": 1}, "m_Intensity": 1,
             "m_Shadows": {"m_Type": 1 if shadows else 0, "m_Strength": STRENGTH, "m_Bias": 0.05, "m_NormalBias": 0.4}}
    if kind == "spot":
        p, t = SPOT["position"], SPOT["target"]
        rotation = look_rotation([t[i] - p[i] for i in range(3)])
        light.update({"m_Type": 0, "m_Range": SPOT["range"], "m_SpotAngle": SPOT["angle"]})
    else:
        p, rotation = POINT["position"], (0.0, 0.0, 0.0, 1.0)
        light.update({"m_Type": 2, "m_Range": POINT["range"]})
    objects.append({"m_Name": "Lamp", "components": [
        {"class": "Transform", "m_LocalPosition": list(p), "m_LocalRotation": list(rotation)}, light]})
    scene["gameObjects"] = objects
    for o in objects:
        for c in o["components"]:
            if c["class"] == "Camera" and deferred:
                c["m_RenderingPath"] = 2

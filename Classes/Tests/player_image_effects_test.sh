#!/bin/sh
# The camera image effects through the real player (Assets/Scenes/ImageEffectsSample.scene.json):
# an orthographic HDR camera (size 8.875: 64 pixels a unit on the portrait 640 x 1136 screen,
# x from -5 to 5) over unlit quads
# of known colours (the primaries, a grey ramp of eight steps, a white quad on black and a
# quad of colour 4.0; a floor plane, the one surface in the depth texture, edge-on to this view). The scene is drawn once per
# run with the camera's effects replaced (the "_depth" runs through a perspective camera that shows the floor):
# "plain" has none; every other run's frame is compared at every pixel with a reference
# made from the plain frame by the formula in the effect's shader (the identity look-up and the straight curves: the frame itself), the bright quad taken at
# its scene value 4.0 (the plain frame can only show it clipped): within 2/255. The glows and
# blurs are worked out pass by pass, with the bilinear taps their shaders take.
#   player_image_effects_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
. "$(dirname "$0")/checker_python.sh"
"$python" -c "import numpy" > /dev/null 2>&1 || { echo "NumPy is needed for the pixel checks"; exit 77; }
rm -rf "$work" && mkdir -p "$work" || exit 2
. "$(dirname "$0")/screen_size.sh"
. "$(dirname "$0")/scene_bundle.sh"
runs="plain grayscale sepia curves_straight curves_red_halved lookup twirl vignette tonemap_reinhard tonemap_photographic fast_bloom fast_blur blur_cone bloom bloom_streaks bloom_flares contrast_unsharp contrast_stretch fog_linear_radial tilt_band tilt_circle_reduced overlay_white fisheye edges_colour sun_shafts antialias_cross obscurance occlusion legacy_bloom legacy_bloom_flares noise_scratches grain screen_triangles crease motion_camera motion_tiled motion_single motion_accumulation motion_accumulation_soft dof_plain dof_legacy plain_depth fog_depth fog_planar_depth dof_depth crease_depth motion_depth obscurance_depth occlusion_depth occlusion8_depth occlusion26_depth occlusion_half_depth obscurance_reduced_depth dof_legacy_depth motion_tiled_depth plain_default grayscale_default"
# Every run is a scene of its own (ImageEffects_RUN) in one of two bundles: a forward camera renders in HDR only without
# multisampling, the lowest quality level; the "_default" runs keep the default level (multisampled, low range,
# anisotropic filtering forced onto authored textures).
for tree in low default; do
  cp -r "$assets" "$work/$tree" || exit 2
  "$python" - "$work/$tree" "$tree" $runs <<'PY' || exit 2
import json, sys
root, tree, runs = sys.argv[1], sys.argv[2], sys.argv[3:]
path = root + "/ProjectSettings/GlobalGameManagers.json"
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/ImageEffects_%s.scene" % r for r in runs if r.endswith("_default") == (tree == "default")]
if tree != "default":
    managers.setdefault("QualitySettings", {}).update({"m_CurrentQuality": 0})
json.dump(managers, open(path, "w"), indent=1)
PY
done
for run in $runs; do
  mkdir -p "$work/$run" || exit 2
  case $run in *_default) tree=default ;; *) tree=low ;; esac
  "$python" - "$work/$tree" "$run" <<'PY' || exit 2
import json, sys
root, run = sys.argv[1], sys.argv[2]
bloom = {"script": "Game.BloomEffect", "blendShader": "Hidden/ImageEffects/BloomBlend", "flareShader": "Hidden/ImageEffects/BloomLensFlares",
         "blurFlareShader": "Hidden/ImageEffects/BloomBlurAndFlares", "brightShader": "Hidden/ImageEffects/BloomBright"}
legacy = {"script": "Game.LegacyBloomEffect", "flareShader": "Hidden/ImageEffects/BloomLensFlares",
          "vignetteShader": "Hidden/ImageEffects/LegacyBloomVignette", "separableBlurShader": "Hidden/ImageEffects/SeparableBlur",
          "addShader": "Hidden/ImageEffects/LegacyBloomAdd", "blendShader": "Hidden/ImageEffects/BloomBlend",
          "streakShader": "Hidden/ImageEffects/BloomBlurAndFlares", "brightShader": "Hidden/ImageEffects/LegacyBloomBright"}
effects = {
    "plain": [],
    "grayscale": [{"script": "Game.GrayscaleEffect", "shader": "Hidden/ImageEffects/Grayscale"}],
    "sepia": [{"script": "Game.SepiaToneEffect", "shader": "Hidden/ImageEffects/SepiaTone"}],
    "curves_straight": [{"script": "Game.CurvesColorEffect", "simpleShader": "Hidden/ImageEffects/ColorCorrectionCurvesSimple",
                         "advancedShader": "Hidden/ImageEffects/ColorCorrectionCurves", "selectiveShader": "Hidden/ImageEffects/ColorCorrectionSelective"}],
    "curves_red_halved": [{"script": "Game.CurvesColorEffect", "simpleShader": "Hidden/ImageEffects/ColorCorrectionCurvesSimple",
                           "advancedShader": "Hidden/ImageEffects/ColorCorrectionCurves", "selectiveShader": "Hidden/ImageEffects/ColorCorrectionSelective",
                           "redCurve": {"m_Curve": [{"time": 0, "value": 0, "inSlope": 0.5, "outSlope": 0.5},
                                                    {"time": 1, "value": 0.5, "inSlope": 0.5, "outSlope": 0.5}]}}],
    "twirl": [{"script": "Game.TwirlEffect", "shader": "Hidden/ImageEffects/Twirl", "pivot": {"x": 0.35, "y": 0.6}, "twistDegrees": 90}],
    "lookup": [{"script": "Game.LookupColorEffect", "lookupShader": "Hidden/ImageEffects/ColorLookup"}],
    "vignette": [{"script": "Game.VignetteEffect", "strength": 0.5, "colourFringe": 0, "softenAmount": 0,
                  "vignetteShader": "Hidden/ImageEffects/Vignette", "edgeBlurShader": "Hidden/ImageEffects/SeparableBlur",
                  "fringeShader": "Hidden/ImageEffects/ChromaticAberration"}],
    "tonemap_reinhard": [{"script": "Game.TonemappingEffect", "operatorKind": 0, "exposure": 0.5,
                          "tonemapShader": "Hidden/ImageEffects/Tonemapping"}],
    "tonemap_photographic": [{"script": "Game.TonemappingEffect", "operatorKind": 2, "exposure": 1.25,
                              "tonemapShader": "Hidden/ImageEffects/Tonemapping"}],
    "fast_bloom": [{"script": "Game.FastBloomEffect", "cutoff": 0.5, "strength": 0.75, "stepScale": 1.0, "fineScale": 0, "iterationCount": 2,
                    "glowShader": "Hidden/ImageEffects/FastBloom"}],
    "fast_blur": [{"script": "Game.FastBlurEffect", "shrinkShift": 2, "stepScale": 2.0, "iterationCount": 2,
                   "separableShader": "Hidden/ImageEffects/FastBlur"}],
    "bloom": [dict(bloom, qualityLevel=0, threshold=0.5, intensity=0.5, spread=2.5, blurIterations=2, flareIntensity=0)],
    "bloom_streaks": [dict(bloom, qualityLevel=1, flareIntensity=1.0, flareStyle=1, streakAngle=0.3)],
    "bloom_flares": [dict(bloom, qualityLevel=1, flareIntensity=1.0, flareStyle=2, blurIterations=3)],
    "contrast_unsharp": [{"script": "Game.UnsharpContrastEffect", "sharpenAmount": 0.5, "sharpenCutoff": 0, "maskSpread": 1.0,
                          "maskBlurShader": "Hidden/ImageEffects/SeparableBlur", "compositeShader": "Hidden/ImageEffects/ContrastComposite"}],
    "contrast_stretch": [{"script": "Game.AdaptiveContrastEffect", "adaptRate": 1.0, "lowerBound": 0.2, "upperBound": 0.6,
                          "luminanceShader": "Hidden/ImageEffects/ContrastStretchLuminance", "halvingShader": "Hidden/ImageEffects/ContrastStretchReduction",
                          "adaptationShader": "Hidden/ImageEffects/ContrastStretchAdaptation", "outputShader": "Hidden/ImageEffects/ContrastStretchApply"}],
    "fog_linear_radial": [{"script": "Game.GlobalFogEffect", "useDistanceFog": 1, "radialFogDistance": 1, "useHeightFog": 0,
                           "fogShader": "Hidden/ImageEffects/GlobalFog"}],
    "tilt_band": [{"script": "Game.TiltShiftEffect", "variant": 0, "passQuality": 1, "focusBand": 1.0, "blurLimit": 5.0, "reduceSteps": 0,
                   "tiltShiftShader": "Hidden/ImageEffects/TiltShift"}],
    "tilt_circle_reduced": [{"script": "Game.TiltShiftEffect", "variant": 1, "passQuality": 0, "focusBand": 2.0, "blurLimit": 8.0, "reduceSteps": 1,
                             "tiltShiftShader": "Hidden/ImageEffects/TiltShift"}],
    "overlay_white": [{"script": "Game.ScreenOverlayEffect", "overlayBlend": 3, "strength": 0.5, "overlayShader": "Hidden/ImageEffects/BlendModesOverlay"}],
    "fisheye": [{"script": "Game.FisheyeEffect", "bendX": 0.3, "bendY": 0.2, "lensShader": "Hidden/ImageEffects/Fisheye"}],
    "edges_colour": [{"script": "Game.EdgeDetectEffect", "edgePass": 4, "colorCutoff": 0.2, "tapDistance": 1.0, "backgroundFade": 0.25,
                      "backgroundColor": {"r": 1, "g": 1, "b": 1, "a": 1}, "edgeShader": "Hidden/ImageEffects/EdgeDetect"}],
    "sun_shafts": [{"script": "Game.SunShaftsEffect", "shaftResolution": 1, "radialPasses": 2, "depthMasked": 1,
                    "shaftShader": "Hidden/ImageEffects/SunShafts", "clearShader": "Hidden/ImageEffects/SunShaftsClear"}],
    "antialias_cross": [dict({"script": "Game.AntialiasingEffect", "filterIndex": 0},
                             **{"filter%dShader" % k: "Hidden/ImageEffects/Antialias" + n for k, n in
                                enumerate(("Cross", "Gated", "Normal", "Directional", "GatedPair", "Preset", "LumaPair"))})],
    "obscurance": [{"script": "Game.AmbientObscuranceEffect", "strength": 1.0, "reduceSteps": 1, "blurPassCount": 1,
                    "occlusionShader": "Hidden/ImageEffects/AmbientObscurance"}],
    "occlusion": [{"script": "Game.AmbientOcclusionEffect", "sampleSet": 1, "softenAmount": 2, "sizeDivisor": 2,
                   "occlusionShader": "Hidden/ImageEffects/AmbientOcclusion"}],
    "legacy_bloom": [dict(legacy, threshold=0.5, intensity=0.5, spread=1.5, blurIterations=2, flaresEnabled=0)],
    "legacy_bloom_flares": [dict(legacy, flaresEnabled=1, flareStyle=2, flareIntensity=1.0)],
    "motion_accumulation": [{"script": "Game.AccumulationMotionBlurEffect", "persistence": 0.8, "shader": "Hidden/ImageEffects/AccumulationMotionBlur"}],
    "motion_accumulation_soft": [{"script": "Game.AccumulationMotionBlurEffect", "persistence": 1.5, "softenHistory": 1,
                                  "shader": "Hidden/ImageEffects/AccumulationMotionBlur"}],
    "screen_triangles": [{"script": "Game.ScreenTriangleSample", "shader": "Hidden/ImageEffects/ScreenTriangleSprites"}],
    "grain": [{"script": "Game.FilmicGrainEffect", "grainGain": 1.0, "noiseTexture": "Assets/Resources/Textures/ImageEffectsGrain.png",
               "noiseShader": "Hidden/ImageEffects/FilmicGrain", "computeNoiseShader": "Hidden/ImageEffects/FilmicGrainFrame"}],
    "noise_scratches": [{"script": "Game.NoiseAndScratchesEffect", "greyOnly": 1, "colourShader": "Hidden/ImageEffects/NoiseAndGrain",
                         "lumaShader": "Hidden/ImageEffects/NoiseAndGrainColour"}],
    "crease": [{"script": "Game.CreaseShadeEffect", "creaseStrength": 1.0, "depthBlurPasses": 1, "blurShader": "Hidden/ImageEffects/SeparableBlur",
                "depthFetchShader": "Hidden/ImageEffects/CreaseDepthFetch", "creaseApplyShader": "Hidden/ImageEffects/CreaseApply"}],
    "motion_camera": [{"script": "Game.ViewMotionBlurEffect", "blurFilter": 0, "testMotion": 1, "testMotionSize": {"x": 0.2, "y": 0.1, "z": 0},
                       "motionShader": "Hidden/ImageEffects/CameraMotionBlur"}],
    "motion_tiled": [{"script": "Game.ViewMotionBlurEffect", "blurFilter": 2, "testMotion": 1, "testMotionSize": {"x": 0.5, "y": 0.25, "z": 0},
                      "speedScale": 1.0, "ditherAmount": 0, "motionShader": "Hidden/ImageEffects/CameraMotionBlur"}],
    "motion_single": [{"script": "Game.ViewMotionBlurEffect", "blurFilter": 1, "testMotion": 1, "testMotionSize": {"x": 0.3, "y": -0.6, "z": 0},
                       "speedScale": 0.5, "radiusLimit": 30, "motionShader": "Hidden/ImageEffects/CameraMotionBlur"}],
    "dof_plain": [{"script": "Game.ScatterDepthOfFieldEffect", "focusDistance": 10, "lensAperture": 11.5, "sharpRange": 0.05, "blurSizeLimit": 2.0,
                   "sampleLevel": 2, "focusShader": "Hidden/ImageEffects/DepthOfFieldScatter"}],
    "dof_legacy": [{"script": "Game.LegacyDepthOfFieldEffect", "focusPoint": 1.0, "focusSoftness": 0.5, "workScale": 4, "blurPasses": 2,
                    "blurSpreadLimit": 1.75, "focusShader": "Hidden/ImageEffects/DepthOfFieldLegacy", "focusBlurShader": "Hidden/ImageEffects/DepthOfFieldLegacyBlur",
                    "spriteShader": "Hidden/ImageEffects/DepthOfFieldLegacySprites"}],
    "plain_depth": [],
    "plain_default": [],
    "grayscale_default": [{"script": "Game.GrayscaleEffect", "shader": "Hidden/ImageEffects/Grayscale"}],
    "fog_depth": [{"script": "Game.GlobalFogEffect", "useDistanceFog": 1, "radialFogDistance": 1, "useHeightFog": 0,
                   "fogShader": "Hidden/ImageEffects/GlobalFog"}],
    "fog_planar_depth": [{"script": "Game.GlobalFogEffect", "useDistanceFog": 1, "radialFogDistance": 0, "useHeightFog": 0,
                          "fogShader": "Hidden/ImageEffects/GlobalFog"}],
    "crease_depth": [{"script": "Game.CreaseShadeEffect", "creaseStrength": 0.125, "depthBlurPasses": 1, "blurShader": "Hidden/ImageEffects/SeparableBlur",
                      "depthFetchShader": "Hidden/ImageEffects/CreaseDepthFetch", "creaseApplyShader": "Hidden/ImageEffects/CreaseApply"}],
    "obscurance_depth": [{"script": "Game.AmbientObscuranceEffect", "strength": 0.5, "extent": 0.2, "reduceSteps": 0, "blurPassCount": 0,
                          "occlusionShader": "Hidden/ImageEffects/AmbientObscurance"}],
    "occlusion_depth": [{"script": "Game.AmbientOcclusionEffect", "sampleSet": 1, "softenAmount": 2, "sizeDivisor": 1,
                         "occlusionShader": "Hidden/ImageEffects/AmbientOcclusion"}],
    "occlusion8_depth": [{"script": "Game.AmbientOcclusionEffect", "sampleSet": 0, "softenAmount": 2, "sizeDivisor": 1,
                          "occlusionShader": "Hidden/ImageEffects/AmbientOcclusion"}],
    "occlusion26_depth": [{"script": "Game.AmbientOcclusionEffect", "sampleSet": 2, "softenAmount": 2, "sizeDivisor": 1,
                           "occlusionShader": "Hidden/ImageEffects/AmbientOcclusion"}],
    "occlusion_half_depth": [{"script": "Game.AmbientOcclusionEffect", "sampleSet": 1, "softenAmount": 2, "sizeDivisor": 2,
                              "occlusionShader": "Hidden/ImageEffects/AmbientOcclusion"}],
    "obscurance_reduced_depth": [{"script": "Game.AmbientObscuranceEffect", "strength": 1.0, "extent": 1.2, "reduceSteps": 1, "blurPassCount": 1,
                                  "blurStep": 2.5, "jitterTexture": "Assets/Resources/Textures/ImageEffectsJitter.png",
                                  "occlusionShader": "Hidden/ImageEffects/AmbientObscurance"}],
    "dof_legacy_depth": [{"script": "Game.LegacyDepthOfFieldEffect", "focusPoint": 20.0, "focusSoftness": 0.5, "workScale": 4, "blurPasses": 2,
                          "blurSpreadLimit": 1.75, "focusShader": "Hidden/ImageEffects/DepthOfFieldLegacy",
                          "focusBlurShader": "Hidden/ImageEffects/DepthOfFieldLegacyBlur", "spriteShader": "Hidden/ImageEffects/DepthOfFieldLegacySprites"}],
    "motion_tiled_depth": [{"script": "Game.ViewMotionBlurEffect", "blurFilter": 2, "testMotion": 1, "testMotionSize": {"x": 0.5, "y": 0.25, "z": 0},
                            "speedScale": 1.0, "ditherAmount": 0, "motionShader": "Hidden/ImageEffects/CameraMotionBlur"}],
    "motion_depth": [{"script": "Game.ViewMotionBlurEffect", "blurFilter": 1, "testMotion": 1, "testMotionSize": {"x": 0.3, "y": -0.6, "z": 0},
                      "speedScale": 0.5, "radiusLimit": 30, "motionShader": "Hidden/ImageEffects/CameraMotionBlur"}],
    "dof_depth": [{"script": "Game.ScatterDepthOfFieldEffect", "focusDistance": 10, "lensAperture": 11.5, "sharpRange": 0.05, "blurSizeLimit": 2.0,
                   "sampleLevel": 2, "focusShader": "Hidden/ImageEffects/DepthOfFieldScatter"}],
    "blur_cone": [{"script": "Game.BlurEffect", "conePasses": 3, "coneGrowth": 1.0, "coneShader": "Hidden/ImageEffects/BlurCone"}],
}[run]
scene = json.load(open(root + "/Scenes/ImageEffectsSample.scene.json"))
if run.startswith("fog"):
    # Linear scene fog from 0 to 200 of a blue-grey; the unlit quads write no depth, so every pixel lies on the far plane.
    scene["RenderSettings"] = dict(scene.get("RenderSettings", {}), m_Fog=True, m_FogMode=1, m_LinearFogStart=0.0, m_LinearFogEnd=200.0,
                                   m_FogColor={"r": 0.5, "g": 0.6, "b": 0.7, "a": 1})
for go in scene["gameObjects"]:
    if go["m_Name"] == "Camera" and run.endswith("_depth"):
        # The depth runs look through a 60-degree perspective, which shows the floor plane (edge-on to the orthographic view),
        # over a grey background (the far plane behind the floor's far edge, where the crease shading darkens).
        for c in go["components"]:
            if c["class"] == "Camera":
                c.update({"orthographic": False, "field of view": 60, "m_BackGroundColor": {"r": 0.5, "g": 0.5, "b": 0.5, "a": 1}})
                if run.startswith("occlusion"):
                    # The depth-and-normals texture keeps depth / far in 65025 steps: at a far plane of 100 the quads (10)
                    # sit on a step's middle and may round either way; at 90 they sit on a step.
                    c["far clip plane"] = 90
    if go["m_Name"] == "Camera":
        go["components"] = [c for c in go["components"] if c["class"] != "MonoBehaviour"] + \
            [dict({"class": "MonoBehaviour"}, **e) for e in effects]
if run == "obscurance_reduced_depth":
    # A jitter of 16/255 of a turn (22.6 degrees): no tap runs along a row, where the floor's depth differs only by the depth
    # buffer's rounding (the default grey turns two of the eight taps that way, and those may count or not).
    import struct, zlib
    rows = b"".join(b"\0" + bytes([16, 16, 16] * 4) for _ in range(4))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
    open(root + "/Resources/Textures/ImageEffectsJitter.png", "wb").write(
        b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 8, 2, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    open(root + "/Resources/Textures/ImageEffectsJitter.png.json", "w").write('{ "filterMode": "nearest", "wrapMode": "repeat" }')
if run == "grain":
    # A flat noise texture of 224/255: wherever the grid's cells pick their texel, each pixel's grain is the same formula of its
    # own colour.
    import struct, zlib
    rows = b"".join(b"\0" + bytes([224, 224, 224] * 4) for _ in range(4))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
    open(root + "/Resources/Textures/ImageEffectsGrain.png", "wb").write(
        b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 8, 2, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    open(root + "/Resources/Textures/ImageEffectsGrain.png.json", "w").write('{ "wrapMode": "repeat" }')
if run in ("obscurance_reduced_depth", "motion_tiled_depth"):
    # A post standing on the floor (x 3 to 5, y -4 to -2 at eye depth 25, clear of the quads), its foot and sides sharp changes
    # of depth: in the floor's colour for the obscurance (which darkens a band along its foot that the reduction and the blur
    # spread), in blue for the tiled motion blur (whose depth weights keep the floor behind it out of its edges).
    material = "Assets/Resources/Materials/ImageEffects/DepthPlane.material"
    if run == "motion_tiled_depth":
        material = "Assets/Resources/Materials/ImageEffects/DepthPostBlue.material"
        open(root + "/Resources/Materials/ImageEffects/DepthPostBlue.material", "w").write(
            '{ "shader": "Hidden/ImageEffects/SampleDepthPlane", "properties": { "_Color": [0.2, 0.4, 0.9, 1] } }')
    scene["gameObjects"].append({"m_Name": "DepthPost", "components": [
        {"class": "Transform", "m_LocalPosition": [4, -3, 15], "m_LocalScale": [2, 2, 1]},
        {"class": "MeshFilter", "m_Mesh": "Assets/Resources/Meshes/Quad.mesh"},
        {"class": "MeshRenderer", "m_Materials": [material]}]})
json.dump(scene, open(root + "/Scenes/ImageEffects_%s.scene.json" % run, "w"), indent=1)
PY
done
for tree in low default; do
  "$databuild" --assets "$work/$tree" --out "$work/bundle-$tree" > "$work/build-$tree.log" 2>&1 ||
    { cat "$work/build-$tree.log"; echo "the data builder failed ($tree)"; exit 1; }
done
# A start a bundle: each scene draws its four frames, then the next is loaded in its place.
low=0 default=0 low_runs="" default_runs=""
for run in $runs; do
  case $run in
    *_default) default_runs="$default_runs $run Assets/Scenes/ImageEffects_$run.scene level$default" default=$((default + 1)) ;;
    *) low_runs="$low_runs $run Assets/Scenes/ImageEffects_$run.scene level$low" low=$((low + 1)) ;;
  esac
done
draw_bundle_scene_series low "$work/bundle-low" $low_runs
draw_bundle_scene_series default "$work/bundle-default" $default_runs
for run in $runs; do
  if grep -q "has been disabled\|Missing shader\|is not supported" "$work/$run/out"; then echo "the effect did not run ($run)"; exit 1; fi
done
"$python" - "$(dirname "$0")" "$work" $runs <<'PY' || exit 1
import sys
sys.path.insert(0, sys.argv[1])
import numpy as np
import pngframe
work, runs = sys.argv[2], sys.argv[3:]
W, H = pngframe.screen()
size = 8.875
scale = H / (2 * size)
def frame(run):
    return pngframe.read_array("%s/%s/frame.png" % (work, run), (W, H))[:, :, :3].astype(np.float64) / 255.0
plain = frame("plain")
failed = False
# The scene's layout as the plain frame must show it (rows from the top): the bright quad
# spans x 1.5..2.5, y 1.5..2.5; the red one x -4..-3; the grey steps k/7 over y 0..1.
def rect(x0, x1, y0, y1):
    return (slice(int(round((size - y1) * scale)), int(round((size - y0) * scale))), slice(int(round(W / 2 + x0 * scale)), int(round(W / 2 + x1 * scale))))
layout = [("red", rect(-4, -3, 1.5, 2.5), (1, 0, 0)), ("bright", rect(1.5, 2.5, 1.5, 2.5), (1, 1, 1)),
          ("white", rect(-1, 1, -2.5, -1.5), (1, 1, 1)), ("background", rect(4, 5, -3, -2.8), (0, 0, 0))]
layout += [("grey %d" % k, rect(-4 + k, -3 + k, 0, 1), (k / 7.0,) * 3) for k in range(8)]
for name, where, colour in layout:
    got = plain[where]
    if np.abs(got - np.array(colour)).max() > 2.5 / 255:
        print("plain: %s is %s, expected %s" % (name, (got.reshape(-1, 3).mean(axis=0) * 255).round(1), colour))
        failed = True
scene = plain.copy()
scene[rect(1.5, 2.5, 1.5, 2.5)] = 4.0
ys = (H - 1 - np.arange(H) + 0.5) / H
xs = (np.arange(W) + 0.5) / W
u, v = np.meshgrid(xs, ys)
r2 = ((u - 0.5) * 2) ** 2 + ((v - 0.5) * 2) ** 2
def dot(c, w):
    return c[:, :, 0] * w[0] + c[:, :, 1] * w[1] + c[:, :, 2] * w[2]
def grey(c):
    l = dot(c, (0.299, 0.587, 0.114))
    return np.stack([l, l, l], axis=2)
def sepia(c):
    return np.stack([dot(c, (0.393, 0.769, 0.189)), dot(c, (0.349, 0.686, 0.168)), dot(c, (0.272, 0.534, 0.131))], axis=2)
def vignette(c):
    return c * np.clip(1 - 0.5 * 0.5 * r2, 0, 1)[:, :, None]
def reinhard(c):
    x = c * 0.5
    return x / (1 + x)
def photographic(c):
    return 1 - np.exp2(-1.25 * c)
def identity(c):
    return c
def grain(c):
    # The filmic grain over every pixel with the flat noise n = 224/255 - 0.5: weight w from the luminance l against the mid
    # level 0.2 (the amounts 0.5, 1, 1 times the gain 1), out = c + n w.
    l = dot(c, (0.22, 0.707, 0.071))
    w = np.where(l < 0.2, 1.0 + (0.5 - 1.0) * l / 0.2, 0.5 + (1.0 - 0.5) * (l - 0.2) / 0.8)
    return c + (224 / 255.0 - 0.5) * w[:, :, None]
def red_halved(c):
    c = np.clip(c, 0, 1).copy()
    c[:, :, 0] *= 0.5
    return c
# The blurs sample a reduced copy bilinearly (texel centres at (i + 0.5) / size, edges clamped;
# the scene's border is black, so a wrapping sampler reads the same); images here run bottom-up.
def sample(img, u, v):
    h, w = img.shape[:2]
    x, y = u * w - 0.5, v * h - 0.5
    x0, y0 = np.floor(x), np.floor(y)
    fx, fy = (x - x0)[:, :, None], (y - y0)[:, :, None]
    xa, xb = np.clip(x0, 0, w - 1).astype(int), np.clip(x0 + 1, 0, w - 1).astype(int)
    ya, yb = np.clip(y0, 0, h - 1).astype(int), np.clip(y0 + 1, 0, h - 1).astype(int)
    return (img[ya, xa] * (1 - fx) + img[ya, xb] * fx) * (1 - fy) + (img[yb, xa] * (1 - fx) + img[yb, xb] * fx) * fy
def grid(w, h):
    return np.meshgrid((np.arange(w) + 0.5) / w, (np.arange(h) + 0.5) / h)
def down4(img, w, h, cut=0.0):
    u, v = grid(w, h)
    tx, ty = 1.0 / img.shape[1], 1.0 / img.shape[0]
    c = sum(sample(img, u + sx * tx, v + sy * ty) for sx in (-1, 1) for sy in (-1, 1)) / 4
    return np.maximum(c - cut, 0)
def gauss7(img, step, vertical):
    u, v = grid(img.shape[1], img.shape[0])
    ox, oy = (0, step / img.shape[0]) if vertical else (step / img.shape[1], 0)
    return sum(wk * sample(img, u + k * ox, v + k * oy) for k, wk in zip(range(-3, 4), (1, 6, 15, 20, 15, 6, 1))) / 64
def upsample(img):
    u, v = grid(W, H)
    return sample(img, u, v)
def bottom_up(f):
    return lambda c: f(c[::-1])[::-1]
def fast_bloom(c):
    # cutoff 0.5, strength 0.75, step 1 at a quarter size (m = 0.5), two iterations.
    rt = down4(c, W // 4, H // 4, 0.5)
    for i in range(2):
        rt = gauss7(gauss7(rt, 0.5 + i, True), 0.5 + i, False)
    return c + upsample(rt) * 0.75
def fast_blur(c):
    # shrunk by 4, step 2 × 1/4, two iterations, copied back up.
    rt = down4(c, W >> 2, H >> 2)
    for i in range(2):
        rt = gauss7(gauss7(rt, 0.5 + i, True), 0.5 + i, False)
    return upsample(rt)
def blur5(img, ox, oy):
    u, v = grid(img.shape[1], img.shape[0])
    return sum(wk * sample(img, u + k * ox, v + k * oy) for k, wk in zip(range(-2, 3), (1, 4, 6, 4, 1))) / 16
def bloom(c):
    # The cheap path in high range: halved by a copy, a four-tap mean to a quarter, threshold 0.5,
    # two 1-4-6-4-1 blurs of spread 2.5 and 3.125 (in 512ths of the height, the width's over the aspect), added at 0.5.
    half = sample(c, *grid(W // 2, H // 2))
    q = down4(half, W // 4, H // 4, 0.5)
    for i in range(2):
        s = (1 + 0.25 * i) * 2.5
        q = blur5(blur5(q, 0, s / 512), s / (W / H) / 512, 0)
    return c + upsample(q) * 0.5
def sample8(img, u, v):
    # An 8-bit texture filtered as the software rasteriser does: weights in 256ths, each lerp rounded.
    h, w = img.shape[:2]
    x, y = u * w - 0.5, v * h - 0.5
    x0, y0 = np.floor(x), np.floor(y)
    fx = np.round((x - x0) * 256).astype(np.int64)[:, :, None]
    fy = np.round((y - y0) * 256).astype(np.int64)[:, :, None]
    xa, xb = np.clip(x0, 0, w - 1).astype(int), np.clip(x0 + 1, 0, w - 1).astype(int)
    ya, yb = np.clip(y0, 0, h - 1).astype(int), np.clip(y0 + 1, 0, h - 1).astype(int)
    lerp = lambda a, b, f: (a * (256 - f) + b * f + 128) >> 8
    return lerp(lerp(img[ya, xa], img[ya, xb], fx), lerp(img[yb, xa], img[yb, xb], fx), fy).astype(np.float64)
def cone(c):
    # Four taps (±o, ±o) source texels about each target texel, into 8-bit temporaries (levels 0..255).
    def taps(img, o, read):
        u, v = grid(W // 4, H // 4)
        tx, ty = 1.0 / img.shape[1], 1.0 / img.shape[0]
        return np.floor(np.clip(sum(read(img, u + sx * o * tx, v + sy * o * ty) for sx in (-1, 1) for sy in (-1, 1)) / 4, 0, 255) + 0.5).astype(np.int64)
    rt = taps(c * 255, 1.0, sample)
    for i in range(3):
        rt = taps(rt, 0.5 + i * 1.0, sample8)
    u, v = grid(W, H)
    return sample8(rt, u, v) / 255
def levels(x):
    # Into an 8-bit target: clamped, rounded to the nearest of 255 steps.
    return np.floor(np.clip(x, 0, 1) * 255 + 0.5).astype(np.int64)
def unsharp(c):
    # 8-bit half and quarter copies, a 1-4-6-4-1 blur one quarter texel apart both ways, then c + (c - blurred) / 2.
    half = levels(sample(c, *grid(W // 2, H // 2)))
    q = levels(sample8(half, *grid(W // 4, H // 4)) / 255)
    for ox, oy in ((0, 1.0 / q.shape[0]), (1.0 / q.shape[1], 0)):
        u, v = grid(q.shape[1], q.shape[0])
        q = levels(sum(wk * sample8(q, u + k * ox, v + k * oy) for k, wk in zip(range(-2, 3), (1, 4, 6, 4, 1))) / 16 / 255)
    return c + (c - sample8(q, *grid(W, H)) / 255) * 0.5
def stretch(c):
    # The luminance halved to one texel (8-bit, one bilinear tap each), adapted at once (rate 1), then
    # the window m -+ clamp(m, 0.2, 0.6) stored in 8 bits and stretched to 0..1.
    l = levels(dot(c, (0.22, 0.707, 0.071)))[:, :, None]
    while l.shape[0] > 1 or l.shape[1] > 1:
        l = levels(sample8(l, *grid(max(l.shape[1] // 2, 1), max(l.shape[0] // 2, 1))) / 255)
    m = l[0, 0, 0] / 255
    w = min(max(m, 0.2), 0.6)
    lo, hi = levels(m - w) / 255, levels(m + w) / 255
    return np.clip((c - lo) / max(hi - lo, 1 / 255), 0, 1)
def fog_linear_radial(c):
    # The ray to the far plane (100) through each pixel of the camera's 60-degree view; linear fog from 0 to 200 of its length.
    t = np.tan(np.radians(30.0))
    u, v = grid(W, H)
    length = 100.0 * np.sqrt(1 + ((2 * u - 1) * t * W / H) ** 2 + ((2 * v - 1) * t) ** 2)
    f = np.clip((200.0 - length) / 200.0, 0, 1)[:, :, None]
    return np.array([0.5, 0.6, 0.7]) * (1 - f) + c * f
def tilt(c, w, h, circle, taps, area, size):
    # At (w, h): the mean of the centre and n taps on a ring of w(uv) * size texels of the source; w rides in alpha.
    u, v = grid(w, h)
    a = np.hypot((2 * u - 1) * c.shape[1] / c.shape[0], 2 * v - 1) if circle else np.abs(2 * v - 1)
    wt = np.clip(a * a * area, 0, 1)
    r = wt[:, :, None] * size
    total = sample(c, u, v)
    for i in range(taps):
        angle = 2 * np.pi * i / taps
        total = total + sample(c, u + (r * np.cos(angle) / c.shape[1])[:, :, 0], v + (r * np.sin(angle) / c.shape[0])[:, :, 0])
    return total / (taps + 1), wt
def tilt_band(c):
    return tilt(c, W, H, False, 8, 1.0, 5.0)[0]
def tilt_circle_reduced(c):
    blurred, wt = tilt(c, W // 2, H // 2, True, 4, 2.0, 8.0)
    u, v = grid(W, H)
    b = sample(blurred, u, v)
    alpha = sample(wt[:, :, None], u, v)
    return c * (1 - alpha) + b * alpha
def overlay_white(c):
    # The overlay blend of the shader's white at half strength: 1.5 c below 0.5, (c + 1) / 2 above.
    return np.where(c < 0.5, 1.5 * c, (c + 1) / 2)
def fisheye(c):
    # The bend (0.3, 0.2) weighed by the aspect and 0.15625, each pixel read from uv - offset.
    ix, iy = 0.3 * (W / H) * 0.15625, 0.2 * 0.15625
    u, v = grid(W, H)
    dx, dy = (u - 0.5) * 2, (v - 0.5) * 2
    return sample(c, u - (1 - dy * dy) * iy * dx, v - (1 - dx * dx) * ix * dy)
def edges_colour(c):
    # Luminance differences across both diagonals one texel out; 0.2 or more is an edge (black), the rest faded a quarter to white.
    l = dot(c, (0.299, 0.587, 0.114))
    p = np.pad(l, 1, mode="edge")
    g = np.abs(p[2:, 2:] - p[:-2, :-2]) + np.abs(p[:-2, 2:] - p[2:, :-2])
    base = c * 0.75 + 0.25
    return base * (g < 0.2)[:, :, None]
def antialias_cross(c):
    # Filter 0: four parts the pixel, one part each of its four neighbours.
    p = np.pad(c, ((1, 1), (1, 1), (0, 0)), mode="edge")
    return (4 * c + p[1:-1, 2:] + p[1:-1, :-2] + p[2:, 1:-1] + p[:-2, 1:-1]) / 8
# The sample's quads all lie in one plane facing the camera (and write no depth texture): nothing occludes
# anything, and both occlusions and the crease shading hand back the frame itself.
def legacy_bloom(c):
    # Two four-tap means to a quarter, threshold 0.5 (high range: no rescale), 1-4-6-4-1 blurs of spread 1.5 and 2.25, added at 0.5.
    q = down4(down4(c, W // 2, H // 2), W // 4, H // 4, 0.5)
    for i in range(2):
        s = (1 + 0.5 * i) * 1.5
        q = blur5(blur5(q, 0, s / 512), s / (W / H) / 512, 0)
    return c + upsample(q) * 0.5
def along(c, ax, ay):
    # The centre and ten taps (i + 0.5) / 10 - 1/2 of a motion of (ax, ay) pixels, their mean.
    u, v = grid(W, H)
    total = sample(c, u, v)
    for i in range(10):
        t = (i + 0.5) / 10 - 0.5
        total = total + sample(c, u + ax * t / W, v + ay * t / H)
    return total / 11
def test_motion(sx, sy, speed, limit):
    # The test motion moves the camera a third of its size (0.3333) in its own plane: through the orthographic view of
    # half-height 8.875 and half-width 5 that is (sx / 5, sy / 8.875) 0.3333 / 2 of the image; limited to the tile radius.
    ax, ay = sx * 0.3333 / 5.0 / 2 * W * speed, sy * 0.3333 / size / 2 * H * speed
    n = np.hypot(ax, ay)
    return (ax * limit / n, ay * limit / n) if n > limit else (ax, ay)
def dof_plain(c):
    # Every pixel lies on the far plane (depth 1, z 1); the focus 10 - 0.3 of the 99.7 range; aperture 11.5 / 10, sharp range 0.05.
    f = 9.7 / 99.7
    a = min(max(1.15 * abs(1 - f) / (1 + 1e-5) - 0.05, 0), 1)
    hw, hh = W // 2, H // 2
    half = sample(c, *grid(hw, hh))
    u, v = grid(hw, hh)
    total, weight = half.copy(), 1.0
    for n, r in ((12, 2.0 * a), (6, a)):
        for i in range(n):
            ang = 2 * np.pi * i / n
            total = total + a * sample(half, u + np.cos(ang) * r / hw, v + np.sin(ang) * r / hh)
            weight += a
    low = total / weight
    u, v = grid(W, H)
    hx, hy = 0.5 / hw, 0.5 / hh
    mean = sum(sample(low, u + dx, v + dy) for dx, dy in ((0, 0), (hx, hy), (-hx, hy), (hx, -hy), (-hx, -hy))) / 5
    return c * (1 - a) + mean * a
def dof_legacy(c):
    # Far behind the focus (1 - 0.3 of the 99.7 range, curves of half that): the whole frame takes the low background. In 8-bit work
    # textures: 2 x 2 means to a half and a quarter, seven-tap 1 6 15 20 15 6 1 blurs 1.75 / 512 of the height apart (the width's over
    # the aspect), one separable pass at the half, four ways at the quarter, read back at the half and then at full size.
    def line(img, ox, oy):
        u, v = grid(img.shape[1], img.shape[0])
        return levels(sum(wk * sample8(img, u + k * ox, v + k * oy) for k, wk in zip(range(-3, 4), (1, 6, 15, 20, 15, 6, 1))) / 64 / 255)
    def shrink(img, w, h):
        return levels(sample(img, *grid(w, h)))
    s, aspect = 1.75 / 512, W / H
    medium = shrink(c, W // 2, H // 2) / 255.0
    medium = line(line(levels(medium), 0, s), s / aspect, 0)
    low = levels(sample(medium / 255.0, *grid(W // 4, H // 4)))
    for ox, oy in ((0, s), (s / aspect, 0), (s / aspect, s), (s / aspect, -s)):
        low = line(low, ox, oy)
    defocus = levels(sample8(low, *grid(W // 2, H // 2)) / 255)
    return sample8(defocus, *grid(W, H)) / 255
formulas = {"crease": identity, "legacy_bloom": bottom_up(legacy_bloom), "obscurance": identity, "occlusion": identity, "antialias_cross": antialias_cross, "fisheye": bottom_up(fisheye), "edges_colour": bottom_up(edges_colour), "overlay_white": overlay_white, "tilt_band": bottom_up(tilt_band), "tilt_circle_reduced": bottom_up(tilt_circle_reduced), "fog_linear_radial": bottom_up(fog_linear_radial), "contrast_unsharp": bottom_up(unsharp), "contrast_stretch": bottom_up(stretch), "bloom": bottom_up(bloom), "fast_bloom": bottom_up(fast_bloom), "fast_blur": bottom_up(fast_blur), "blur_cone": bottom_up(cone),
            "motion_camera": bottom_up(lambda c: along(c, 6.0, 3.0)), "motion_tiled": bottom_up(lambda c: along(c, *test_motion(0.5, 0.25, 1.0, 8.0))),
            "motion_single": bottom_up(lambda c: along(c, *test_motion(0.3, -0.6, 0.5, 29.0))), "dof_plain": bottom_up(dof_plain), "dof_legacy": bottom_up(dof_legacy),
            "curves_straight": identity, "curves_red_halved": red_halved, "lookup": identity, "motion_accumulation": identity, "grain": grain, "grayscale": grey, "sepia": sepia, "vignette": vignette, "tonemap_reinhard": reinhard, "tonemap_photographic": photographic}
# The twirl moves nothing outside its radius (0.3 of the image round the pivot) and turns what is inside.
outside = np.hypot((u - 0.35) / 0.3, (v - 0.6) / 0.3) >= 1.02
# The flares, streaks and sun shafts: the pixels round the white quad brighten, a far corner stays as it was.
ring = np.zeros(plain.shape[:2], bool)
ring[rect(-1.25, 1.25, -2.75, -1.25)] = True
ring[rect(-1, 1, -2.5, -1.5)] = False
corner = rect(-5, -4.5, -8.875, -8.375)
for run in runs[1:]:
    if run.endswith("_depth") or run.endswith("_default"):
        continue
    if run in ("bloom_streaks", "bloom_flares", "sun_shafts", "legacy_bloom_flares"):
        got = frame(run)
        gain = (got - plain).mean(axis=2)[ring].mean() * 255
        still = np.abs(got[corner] - plain[corner]).max() * 255
        if gain < 3 or still > 2:
            print("%s: round the white quad %.1f/255 brighter on average, the far corner off by %.1f/255" % (run, gain, still))
            failed = True
        continue
    if run == "noise_scratches":
        # Without textures the grain and scratches read the shaders' grey: their offsets are zero, the frame is as it was.
        got = frame(run)
        if np.abs(got - plain).max() > 2.0 / 255:
            print("noise_scratches: off the plain frame by %.1f/255" % (np.abs(got - plain).max() * 255))
            failed = True
        continue
    if run == "motion_accumulation_soft":
        # The persistence 1.5 acts as 0.92. The history starts as the frame; each of the run's four frames (one image
        # callback each) softens it through an 8-bit quarter-size copy and back, then blends the frame over it by 1 - 0.92.
        # Four rounds of 8-bit filtering and blending may each round a level the other way: within 4/255 (three or five
        # rounds are 9/255 and more off).
        def accumulated(rounds):
            h = levels(plain)
            for _ in range(rounds):
                small = levels(sample8(h, *grid(W // 4, H // 4)) / 255)
                h = levels(plain * 0.08 + levels(sample8(small, *grid(W, H)) / 255) / 255 * 0.92)
            return h / 255.0
        got = frame(run)
        off = {n: np.abs(got - accumulated(n)).max() * 255 for n in (3, 4, 5)}
        if off[4] > 4 + 1e-9 or min(off[3], off[5]) < 6:
            print("motion_accumulation_soft: off the four-frame history by %.1f/255 (three frames %.1f, five %.1f)" % (off[4], off[3], off[5]))
            failed = True
        continue
    if run == "screen_triangles":
        # 160 x 142 cells, one every 4 x 8 pixels from the bottom-left corner: 22,720 triangles in two meshes (21,666 and
        # 1,054). Each grows into the triangle of legs 3 and 6 pixels from its cell's corner, white over the frame: the pixels
        # (0, 0), (1, 1) and (0, 4) past each corner lie inside it, (2, 2), (3, 0), (0, 6) and (3, 7) outside.
        got, base = frame(run)[::-1], plain[::-1]
        cx, cy = np.meshgrid(np.arange(160) * 4, np.arange(142) * 8)
        white = min(got[cy + dy, cx + dx].min() for dx, dy in ((0, 0), (1, 1), (0, 4)))
        kept = max(np.abs(got[cy + dy, cx + dx] - base[cy + dy, cx + dx]).max() for dx, dy in ((2, 2), (3, 0), (0, 6), (3, 7)))
        if white < 253 / 255.0 or kept > 2 / 255.0:
            print("screen_triangles: the darkest sprite pixel %.1f/255, the frame beside them off by %.1f/255" % (white * 255, kept * 255))
            failed = True
        continue
    if run == "twirl":
        got = frame(run)
        off = np.abs(got - plain).max(axis=2)
        if off[outside].max() > 2.0 / 255 or off[~outside].max() < 0.5:
            print("twirl: outside the radius off by %.1f, inside at most %.1f" % (off[outside].max() * 255, off[~outside].max() * 255))
            failed = True
        continue
    want = np.clip(formulas[run](scene), 0, 1)
    got = frame(run)
    diff = np.abs(got - want).max(axis=2)
    worst = diff.max()
    if worst > 2.0 / 255 + 1e-9:
        y, x = np.unravel_index(diff.argmax(), diff.shape)
        print("%s: %d pixels off by more than 2/255, the worst at (%d, %d from the top): %s, expected %s" %
              (run, (diff > 2.0 / 255 + 1e-9).sum(), x, y, (got[y, x] * 255).round(1), (want[y, x] * 255).round(1)))
        failed = True
    # The identity look-up gives the plain frame back.
    if run in ("lookup", "curves_straight") and np.abs(got - plain).max() > 1.5 / 255:
        print("%s: the identity changed the frame by %.1f" % (run, np.abs(got - plain).max() * 255))
        failed = True
    # The effect changed the image where its formula says so.
    if np.abs(want - plain).max() > 10 / 255 and np.abs(got - plain).max() < 5 / 255:
        print("%s: the frame equals the plain one" % run)
        failed = True
# The depth runs: the same scene through the perspective camera, over the floor plane y = -4 (4 below the camera) from 5 to 60
# in front of it, the one surface in the depth texture (the unlit quads draw no depth). Each pixel's eye depth comes from its ray:
# the plane's -4 / (its y slope), else the far plane (100); the depth effects read it as z = eye / 100.
plain_depth = frame("plain_depth")
t, aspect = np.tan(np.radians(30.0)), W / H
u, v = grid(W, H)
sx, sy = (2 * u - 1) * t * aspect, (2 * v - 1) * t
with np.errstate(divide="ignore"):
    floor = np.where(sy < 0, -4.0 / sy, np.inf)
eye = np.where((floor >= 5) & (floor <= 60) & (np.abs(sx * floor) <= 60), floor, 100.0)
# Rows beside the plane's far edge (eye depth 60) are left out of the comparisons where a formula spreads the edge: near_edge(k)
# marks the rows within k of it (the edge lies 0.09 of a row below the centre of the last background row, so the rasteriser's
# cover is not in doubt; the crease shading, whose darkest row that is, keeps it).
edge_row = (1 - 4.0 / 60 / t) / 2 * H
def near_edge(k):
    return np.abs((v * H) - edge_row) < k
# The plain perspective frame shows the plane in its colour below the edge, the background above, where no quad covers it.
for name, where, colour in (("floor", (slice(H - 40, H), slice(0, 40)), (0.8, 0.6, 0.4)), ("background", (slice(0, 40), slice(0, 40)), (0.5, 0.5, 0.5))):
    got = plain_depth[where]
    if np.abs(got - np.array(colour)).max() > 2.5 / 255:
        print("plain_depth: %s is %s, expected %s" % (name, (got.reshape(-1, 3).mean(axis=0) * 255).round(1), colour))
        failed = True
scene_depth = plain_depth.copy()
# The bright quad (x and y 1.5 .. 2.5 at eye depth 10) at its scene value; the plain frame shows it clipped to white.
px = lambda x: W / 2 + x / (10 * t * aspect) * W / 2
py = lambda y: H / 2 - y / (10 * t) * H / 2
box = np.zeros((H, W), bool)
box[int(py(2.5)) - 1:int(py(1.5)) + 2, int(px(1.5)) - 1:int(px(2.5)) + 2] = True
bright = box & (plain_depth.min(axis=2) > 254.5 / 255)
if bright.sum() < 0.9 * (px(2.5) - px(1.5)) * (py(1.5) - py(2.5)):
    print("plain_depth: the bright quad covers %d pixels" % bright.sum())
    failed = True
scene_depth[bright] = 4.0
def fog_depth(c, eye, radial):
    # The distance to each pixel's surface: its eye depth along the ray (radial), or the eye depth itself; linear from 0 to 200.
    g = eye * np.sqrt(1 + sx ** 2 + sy ** 2) if radial else eye
    f = np.clip((200.0 - g) / 200.0, 0, 1)[:, :, None]
    return np.array([0.5, 0.6, 0.7]) * (1 - f) + c * f
def dof_depth(c, eye):
    # Each pixel's blur amount from its depth, written to alpha; a half-size copy; each half texel the mean of itself and
    # 12 taps on the ring of 2 a(centre) texels and 6 on that of a(centre), each tap weighted by its own amount; at full size
    # the low image (five taps half a texel apart) mixed in by the pixel's amount.
    z = eye / 100.0
    a = np.clip(1.15 * np.abs(z - 9.7 / 99.7) / (z + 1e-5) - 0.05, 0, 1)
    hw, hh = W // 2, H // 2
    half = sample(np.concatenate([c, a[:, :, None]], axis=2), *grid(hw, hh))
    hu, hv = grid(hw, hh)
    centre = half[:, :, 3]
    total, weight = half[:, :, :3].copy(), np.ones(centre.shape)
    for n, r in ((12, 2.0), (6, 1.0)):
        for i in range(n):
            ang = 2 * np.pi * i / n
            tap = sample(half, hu + np.cos(ang) * r * centre / hw, hv + np.sin(ang) * r * centre / hh)
            total = total + tap[:, :, 3:] * tap[:, :, :3]
            weight = weight + tap[:, :, 3]
    low = total / weight[:, :, None]
    hx, hy = 0.5 / hw, 0.5 / hh
    mean = sum(sample(low, u + dx, v + dy) for dx, dy in ((0, 0), (hx, hy), (-hx, hy), (hx, -hy), (-hx, -hy))) / 5
    return c * (1 - a[:, :, None]) + mean * a[:, :, None]
def crease_depth(c, eye):
    # The linear depth (eye / 100, the far plane 1) in an 8-bit copy; its half-size copy blurred 1-4-6-4-1 along y, then x, the taps
    # 1/512 of the height apart (the width's over the aspect); out = c (1 - clamp(8 x 0.125 max(full - blurred, 0), 0, 1)).
    hr = levels(np.minimum(eye / 100.0, 1.0))[:, :, None]
    hw, hh = W // 2, H // 2
    hu, hv = grid(hw, hh)
    lr = sample8(hr, hu, hv).astype(np.int64)
    for ox, oy in ((0, 1.0 / 512), (1.0 / 512 / (W / H), 0)):
        lr = levels(sum(wk * sample8(lr, hu + k * ox, hv + k * oy) for k, wk in zip(range(-2, 3), (1, 4, 6, 4, 1))) / 16 / 255)
    crease = np.clip(8 * 0.125 * np.maximum(hr / 255.0 - sample8(lr, u, v) / 255.0, 0), 0, 1)
    return c * (1 - crease)
def motion_depth(c, eye):
    # The test motion shifts the camera by a third of (0.3, -0.6) in its own plane: seen through the perspective each pixel moves
    # by the shift over its depth (the parallax), (0.1 / (z t aspect), -0.2 / (z t)) of the half-view; in pixels at speed 0.5,
    # limited to 29; under half a pixel it stays, else the mean of it and the ten taps along its own motion.
    vx = 0.3 * 0.3333 / (eye * t * aspect) / 2 * W * 0.5
    vy = -0.6 * 0.3333 / (eye * t) / 2 * H * 0.5
    n = np.hypot(vx, vy)
    cut = np.where(n > 29, 29 / np.maximum(n, 1e-9), 1.0)
    vx, vy = vx * cut, vy * cut
    total = sample(c, u, v)
    for i in range(10):
        tt = (i + 0.5) / 10 - 0.5
        total = total + sample(c, u + vx * tt / W, v + vy * tt / H)
    return np.where((np.hypot(vx, vy) >= 0.5)[:, :, None], total / 11, c)
def obscurance_depth(c, eye):
    # Eight taps round each pixel, turned by the jitter texture's grey (127/255 of a turn), at (i % 4 + 1) / 4 of 0.2 / z / 2 of the
    # image (the view's aspect cancels the projection's), each reading the depth texel it falls in; a tap nearer by 0 < dz < 0.2
    # occludes 1 - (dz / 0.2)^2. The visible share 1 - occlusion / 8 x 0.5, in an 8-bit copy, multiplies the frame. A tap on the
    # pixel's own floor row (dz 0, which the depth buffer's rounding tips either way by a hair) may count or not: the frame
    # must lie between the two. The cleared far plane is one depth exactly, so its taps never count.
    def visible(cut):
        occlusion = np.zeros(eye.shape)
        for i in range(8):
            angle = 127 / 255.0 * 2 * np.pi + np.pi / 4 * i
            r = 0.2 / np.maximum(eye, 0.01) * (i % 4 + 1) / 4 * 0.5
            tx = np.clip(np.floor((u + np.cos(angle) * r) * W), 0, W - 1).astype(int)
            ty = np.clip(np.floor((v + np.sin(angle) * r) * H), 0, H - 1).astype(int)
            dz = eye - eye[ty, tx]
            # Two texels of the cleared far plane hold the same depth exactly: nothing there to tip.
            cleared = (eye >= 100) & (eye[ty, tx] >= 100)
            occlusion += np.where((np.where(cleared, dz > 0, dz > cut)) & (dz < 0.2), 1 - dz * dz / 0.04, 0)
        return (levels(np.clip(1 - occlusion / 8 * 0.5, 0, 1)) / 255.0)[:, :, None]
    return c * visible(-1e-3), c * visible(1e-3)
def texel_candidates(pos, size, tol):
    # The texels a coordinate may fall in: its own, and its neighbour when it lies within tol of their edge.
    x = pos * size
    own = np.floor(x)
    f = x - own
    alt = np.where(f < tol, own - 1, np.where(f > 1 - tol, own + 1, own))
    return np.clip(own, 0, size - 1).astype(int), np.clip(alt, 0, size - 1).astype(int)
def occlusion_depth(c, eye, taps=14, divisor=1):
    # The depth-and-normals texture holds each texel's eye depth over the far plane (90 in this run) in two 8-bit channels
    # (65025 steps; a value near a step's middle may round either way), the quads at 10 (they draw into it, the floor behind
    # them), the cleared texels (1 + 1/255) x 90. Each pixel reads its own texel and 14 taps (8 or 26 by the sample set) turned by the jitter texture's grey
    # (127/255 of a turn), 0.4 / z x (i % 3 + 1) / 3 of the image away (point filtering); a tap nearer by dz > 0.01 occludes
    # (1 - dz)^2 and the visible share is 1 - occlusion / taps x 1.5, in 8 bits. Blurred 1-4-6-4-1 two pixels apart along x,
    # then y (8-bit copies), it multiplies the frame. Each reading a hair could tip (a step's middle, a tap on a texel's edge)
    # is taken both ways (a tap within 0.4 % of its reach of a texel edge: the rasteriser's sine and cosine were seen off by more
    # than 0.2 % with 26 taps): the frame must lie between the bounds.
    far = 90.0
    quad = (np.abs(c - np.array([0.8, 0.6, 0.4])).max(axis=2) > 3 / 255.0) & (np.abs(c - 0.5).max(axis=2) > 3 / 255.0)
    dn = np.where(quad, 10.0, eye)
    steps = np.clip(dn / far, 0, 0.999999) * 65025
    cleared = dn >= 100
    zlo = np.where(cleared, far + far / 255.0, np.floor(steps + 0.35) / 65025 * far)
    zhi = np.where(cleared, far + far / 255.0, np.floor(steps + 0.65) / 65025 * far)
    def ramp(dz):
        return np.clip(1 - dz, 0, 1) ** 2
    # At half size (divisor 2) a half texel's centre lies on a corner of four depth texels: any of them may be its own.
    hw, hh = W // divisor, H // divisor
    hu, hv = grid(hw, hh)
    jx, jy = np.meshgrid(np.arange(hw), np.arange(hh))
    owns = [(jy, jx)] if divisor == 1 else [(oy, ox) for oy in (2 * jy, 2 * jy + 1) for ox in (2 * jx, 2 * jx + 1)]
    vis_lo, vis_hi = np.full((hh, hw), np.inf), np.full((hh, hw), -np.inf)
    for oy, ox in owns:
        zl, zh = zlo[oy, ox], zhi[oy, ox]
        reach = 0.4 / np.maximum((zl + zh) / 2, 0.01)
        occ_lo, occ_hi = np.zeros((hh, hw)), np.zeros((hh, hw))
        for i in range(taps):
            angle = 127 / 255.0 * 2 * np.pi + 2 * np.pi * i / taps
            r = reach * (i % 3 + 1) / 3.0
            txs = texel_candidates(hu + np.cos(angle) * r, W, 0.02 + r * W * 0.004)
            tys = texel_candidates(hv + np.sin(angle) * r, H, 0.02 + r * H * 0.004)
            tl = np.minimum.reduce([zlo[ty, tx] for ty in tys for tx in txs])
            th = np.maximum.reduce([zhi[ty, tx] for ty in tys for tx in txs])
            dlo, dhi = zl - th, zh - tl
            occ_hi += np.where(dhi > 0.01, ramp(np.maximum(dlo, 0.01)), 0)
            occ_lo += np.where(dlo > 0.01, ramp(dhi), 0)
        vis_lo = np.minimum(vis_lo, np.clip(1 - occ_hi / taps * 1.5, 0, 1))
        vis_hi = np.maximum(vis_hi, np.clip(1 - occ_lo / taps * 1.5, 0, 1))
    def soften(visible):
        ao = levels(visible)[:, :, None]
        for ox, oy in ((2.0 / W, 0), (0, 2.0 / H)):
            ao = levels(sum(wk * sample8(ao, u + k * ox, v + k * oy) for k, wk in zip(range(-2, 3), (1, 4, 6, 4, 1))) / 16 / 255)
        return c * (ao / 255.0)
    return soften(vis_lo), soften(vis_hi)
def post_mask():
    # The pixels (bottom-up) whose centres the post's projection covers (x 3 to 5, y -4 to -2 at eye depth 25); none lies within
    # 0.05 of an edge, where the rasteriser's rule would decide.
    bx = [W / 2 + x / (25 * t * aspect) * W / 2 for x in (3, 5)]
    by = [H / 2 + y / (25 * t) * H / 2 for y in (-4, -2)]
    centres_x, centres_y = np.arange(W) + 0.5, np.arange(H) + 0.5
    assert min(abs(centres_x[:, None] - np.array(bx)).min(), abs(centres_y[:, None] - np.array(by)).min()) > 0.05
    return ((centres_x > bx[0]) & (centres_x < bx[1]))[None, :] & ((centres_y > by[0]) & (centres_y < by[1]))[:, None]
def obscurance_reduced_depth(c, eye):
    # The obscurance at half size over the floor and a post standing on it (x 3 to 5, y -4 to -2, eye depth 25; the pixels whose
    # centres its projection covers, none within 0.05 of an edge; the floor's colour, so the frame shows no change but where
    # the obscurance darkens). Each half texel reads its own depth texel (its centre on a corner of four, so any of them) and the
    # eight taps of obscurance_depth, turned by the run's jitter (16/255 of a turn; extent 1.2, strength 1), each floor depth within 1.5e-3 either way (the depth
    # buffer's steps; the post, facing the camera, and the cleared far plane are one depth each exactly); the visible share in
    # 8 bits, copied up to full size, blurred 1-4-6-4-1 2.5 texels apart along x, then y (8-bit copies), multiplies the frame.
    # Between the bounds of the readings a hair could tip.
    post = post_mask()
    eye = np.where(post, 25.0, eye)
    exact = (eye >= 100) | post
    zlo, zhi = np.where(exact, eye, eye - 1.5e-3), np.where(exact, eye, eye + 1.5e-3)
    hw, hh = W // 2, H // 2
    hu, hv = grid(hw, hh)
    jx, jy = np.meshgrid(np.arange(hw), np.arange(hh))
    vis_lo, vis_hi = np.full((hh, hw), np.inf), np.full((hh, hw), -np.inf)
    for oy in (2 * jy, 2 * jy + 1):
        for ox in (2 * jx, 2 * jx + 1):
            zl, zh = zlo[oy, ox], zhi[oy, ox]
            reach = 1.2 / np.maximum(eye[oy, ox], 0.01) * 0.5
            occ_lo, occ_hi = np.zeros((hh, hw)), np.zeros((hh, hw))
            for i in range(8):
                angle = 16 / 255.0 * 2 * np.pi + np.pi / 4 * i
                r = reach * (i % 4 + 1) / 4.0
                txs = texel_candidates(hu + np.cos(angle) * r, W, 0.02 + r * W * 0.004)
                tys = texel_candidates(hv + np.sin(angle) * r, H, 0.02 + r * H * 0.004)
                tl = np.minimum.reduce([zlo[ty, tx] for ty in tys for tx in txs])
                th = np.maximum.reduce([zhi[ty, tx] for ty in tys for tx in txs])
                dlo, dhi = zl - th, zh - tl
                # 1 - dz^2 / 1.44 for 0 < dz < 1.2: the most at the interval's point nearest 0, none outside.
                near = np.clip(dlo, 0, 1.2)
                occ_hi += np.where((dhi > 0) & (dlo < 1.2), 1 - near * near / 1.44, 0)
                occ_lo += np.where((dlo > 0) & (dhi < 1.2), 1 - dhi * dhi / 1.44, 0)
            vis_lo = np.minimum(vis_lo, np.clip(1 - occ_hi / 8, 0, 1))
            vis_hi = np.maximum(vis_hi, np.clip(1 - occ_lo / 8, 0, 1))
    def soften(visible):
        ao = levels(sample8(levels(visible)[:, :, None], u, v) / 255)
        for ox, oy in ((2.5 / W, 0), (0, 2.5 / H)):
            ao = levels(sum(wk * sample8(ao, u + k * ox, v + k * oy) for k, wk in zip(range(-2, 3), (1, 4, 6, 4, 1))) / 16 / 255)
        return c * (ao / 255.0)
    return soften(vis_lo), soften(vis_hi)
def dof_legacy_depth(c, eye):
    # Focused 20 - 0.3 of the 99.7 range away, the curve half that: each pixel's far amount b = clamp((z - f) / (f / 2), 0, 1) from its
    # depth z = eye / 100 goes to the frame's alpha (the near floor sharp, the floor beyond 30 and the far plane wholly blurred). In
    # 8-bit work textures: 2 x 2 means to a half and a quarter; seven-tap 1 6 15 20 15 6 1 blurs 1.75 / 512 of the height apart (the
    # width's over the aspect), every tap but the centre weighted by its own amount, one separable pass at the half and four ways
    # at the quarter; at the half the quarter mixed in by the half's amount, and at full size that mixed into the frame by b.
    f = 19.7 / 99.7
    b = np.clip((eye / 100.0 - f) / (f * 0.5), 0, 1)
    def weighted(img, ox, oy):
        u2, v2 = grid(img.shape[1], img.shape[0])
        taps = [sample8(img, u2 + k * ox, v2 + k * oy) for k in range(-3, 4)]
        wts = [wk * (taps[i][:, :, 3:] / 255.0 if i != 3 else 1.0) for i, wk in enumerate((1, 6, 15, 20, 15, 6, 1))]
        rgb = sum(wt * tap[:, :, :3] for wt, tap in zip(wts, taps)) / sum(wts)
        return np.concatenate([levels(rgb / 255.0), img[:, :, 3:]], axis=2)
    s, aspect = 1.75 / 512, W / H
    full = np.concatenate([c, b[:, :, None]], axis=2)
    medium = levels(sample(full, *grid(W // 2, H // 2)))
    medium = weighted(weighted(medium, 0, s), s / aspect, 0)
    low = levels(sample(medium / 255.0, *grid(W // 4, H // 4)))
    for ox, oy in ((0, s), (s / aspect, 0), (s / aspect, s), (s / aspect, -s)):
        low = weighted(low, ox, oy)
    m = medium / 255.0
    defocus = levels(np.concatenate([m[:, :, :3] * (1 - m[:, :, 3:]) + sample8(low, *grid(W // 2, H // 2))[:, :, :3] / 255.0 * m[:, :, 3:], m[:, :, 3:]], axis=2))
    return c * (1 - b[:, :, None]) + sample8(defocus, u, v)[:, :, :3] / 255.0 * b[:, :, None]
def motion_tiled_depth(c, eye):
    # The tiled filter over the test motion (0.5, 0.25) through the perspective: each pixel's velocity the camera's shift over its
    # depth (as motion_depth, speed 1), limited to k = 8; tiles of 8 x 8 keep their longest velocity and each tile the longest of
    # its 3 x 3; a pixel whose tile's neighbour maximum n is under half a pixel stays, else its colour and ten taps along n
    # (t = (i + 0.5) / 10 - 1/2) mix by weights clamp(|v(tap)| / 2 - |t| |n| + 1, 0, 1) x clamp(1 - (d(tap) - d) / 0.005, 0, 1),
    # v and the depth buffer's d = (1 - 0.3 / eye) 100 / 99.7 (1 on the far plane) read at the texel each tap falls in. The blue
    # post stands in the frame and in the depth.
    post = post_mask()
    eye = np.where(post, 25.0, eye)
    c = np.where(post[:, :, None], np.array([0.2, 0.4, 0.9]), c)
    vx = 0.5 * 0.3333 / (eye * t * aspect) / 2 * W
    vy = 0.25 * 0.3333 / (eye * t) / 2 * H
    speed = np.hypot(vx, vy)
    cut = np.where(speed > 8, 8 / np.maximum(speed, 1e-9), 1.0)
    vel = np.stack([vx * cut, vy * cut], axis=2)
    tw, th = W // 8, H // 8
    blocks = vel.reshape(th, 8, tw, 8, 2).transpose(0, 2, 1, 3, 4).reshape(th, tw, 64, 2)
    pick = (blocks ** 2).sum(axis=3).argmax(axis=2)
    tiles = np.take_along_axis(blocks, pick[:, :, None, None], axis=2)[:, :, 0]
    padded = np.pad(tiles, ((1, 1), (1, 1), (0, 0)), mode="edge")
    around = np.stack([padded[1 + dy:1 + dy + th, 1 + dx:1 + dx + tw] for dy in (-1, 0, 1) for dx in (-1, 0, 1)], axis=2)
    pick = (around ** 2).sum(axis=3).argmax(axis=2)
    neighbours = np.take_along_axis(around, pick[:, :, None, None], axis=2)[:, :, 0]
    along = neighbours[np.arange(H)[:, None] // 8, np.arange(W)[None, :] // 8]
    ax, ay = along[:, :, 0], along[:, :, 1]
    n = np.hypot(ax, ay)
    d = np.where(eye >= 100, 1.0, (1 - 0.3 / eye) * 100 / 99.7)
    total, weight = c.copy(), np.ones(eye.shape)
    for i in range(10):
        tt = (i + 0.5) / 10 - 0.5
        pu, pv = u + ax * tt / W, v + ay * tt / H
        tx = np.clip(np.floor(pu * W), 0, W - 1).astype(int)
        ty = np.clip(np.floor(pv * H), 0, H - 1).astype(int)
        cover = np.clip(np.hypot(vel[ty, tx, 0], vel[ty, tx, 1]) * 0.5 - abs(tt) * n + 1, 0, 1)
        front = np.clip(1 - (d[ty, tx] - d) / 0.005, 0, 1)
        wt = cover * front
        total = total + sample(c, pu, pv) * wt[:, :, None]
        weight = weight + wt
    return np.where((n < 0.5)[:, :, None], c, total / weight[:, :, None])
depth_runs = {"fog_depth": (lambda c, e: fog_depth(c, e, True), 1.5), "fog_planar_depth": (lambda c, e: fog_depth(c, e, False), 1.5), "dof_depth": (dof_depth, 8),
              "crease_depth": (crease_depth, 0.05), "motion_depth": (motion_depth, 0.05), "obscurance_depth": (obscurance_depth, 0.05),
              "occlusion_depth": (occlusion_depth, 0.05),
              "occlusion8_depth": (lambda c, e: occlusion_depth(c, e, 8), 0.05), "occlusion26_depth": (lambda c, e: occlusion_depth(c, e, 26), 0.05),
              "occlusion_half_depth": (lambda c, e: occlusion_depth(c, e, 14, 2), 0.05), "obscurance_reduced_depth": (obscurance_reduced_depth, 0.05),
              "dof_legacy_depth": (dof_legacy_depth, 0.05), "motion_tiled_depth": (motion_tiled_depth, 0.6)}
for run, (formula, band) in depth_runs.items():
    if run not in runs:
        continue
    # A formula gives the frame, or the least and the most it may be.
    bounds = formula(scene_depth[::-1], eye)
    low, high = bounds if isinstance(bounds, tuple) else (bounds, bounds)
    low, high = np.clip(low[::-1], 0, 1), np.clip(high[::-1], 0, 1)
    want = (low + high) / 2
    got = frame(run)
    diff = np.maximum(np.maximum(low - got, got - high), 0).max(axis=2)
    diff[near_edge(band)[::-1]] = 0
    if diff.max() > 2.0 / 255 + 1e-9:
        y, x = np.unravel_index(diff.argmax(), diff.shape)
        print("%s: %d pixels off by more than 2/255, the worst at (%d, %d from the top): %s, expected %s" %
              (run, (diff > 2.0 / 255 + 1e-9).sum(), x, y, (got[y, x] * 255).round(1), (want[y, x] * 255).round(1)))
        failed = True
    # The plane's own depths matter: the same formula with every pixel on the far plane is plainly off.
    flat = formula(scene_depth[::-1], np.full_like(eye, 100.0))
    flat = np.clip((flat[0] if isinstance(flat, tuple) else flat)[::-1], 0, 1)
    if np.abs(flat - want)[~near_edge(band)[::-1]].max() < 10 / 255:
        print("%s: the floor's depths make no difference to the reference" % run)
        failed = True
# At the default quality level the effects' copies read the rendered image texel for texel as at the lowest: the grey of the
# level's own plain frame (its edges multisampled, its bright quad clipped in low range).
if "grayscale_default" in runs:
    plain_default, got = frame("plain_default"), frame("grayscale_default")
    want = grey(plain_default)
    diff = np.abs(got - want).max(axis=2)
    if diff.max() > 2.0 / 255 + 1e-9 or np.abs(want - plain_default).max() < 10 / 255:
        y, x = np.unravel_index(diff.argmax(), diff.shape)
        print("grayscale_default: %d pixels off by more than 2/255, the worst at (%d, %d from the top): %s, expected %s" %
              ((diff > 2.0 / 255 + 1e-9).sum(), x, y, (got[y, x] * 255).round(1), (want[y, x] * 255).round(1)))
        failed = True
sys.exit(1 if failed else 0)
PY
# The two copies of the data and their bundles go (the frames and logs stay): disk is short on the builders.
rm -rf "$work/low" "$work/default" "$work/bundle-low" "$work/bundle-default"
echo "image effects: each frame matches its shader's formula on the plain frame at every pixel"

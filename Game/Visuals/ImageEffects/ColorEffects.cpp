/*
 * Recolours or bends the camera image, with one effect class per look. A render first gets its
 * material or runs PrepareResources, and on failure copies source to destination so that the frame
 * still appears. The simple effects need a single pass; the others fill lookup tables, temporaries
 * or a measured luminance before a last pass writes destination. Textures generated here outlive
 * the frame, so where a disable drops them they are remade and filled again on the next render.
 * Temporaries are released before the method that took them returns.
 */
#include "Game/Visuals/ImageEffects/ColorEffects.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "ScriptApi/Debug.h"
#include "ScriptApi/Keyframe.h"
#include "ScriptApi/Vector4.h"
#include "ScriptApi/Color.h"

namespace Game::ImageEffects
{
void GrayscaleEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    const Ref<OrvanEngine::Material> material = GetMaterial();
    if (Missing(material))
    {
        EffectBlit(source, destination);
        return;
    }
    material->SetTexture(kRampProperty, greyRamp);
    material->SetFloat(kRampOffsetProperty, rampShift);
    // Without a ramp the shader gives the grey level itself.
    material->SetFloat(kUseRampProperty, Missing(greyRamp) ? 0.0f : 1.0f);
    EffectBlit(source, destination, material, -1);
}

void SepiaToneEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    const Ref<OrvanEngine::Material> material = GetMaterial();
    if (Missing(material))
    {
        EffectBlit(source, destination);
        return;
    }
    EffectBlit(source, destination, material, -1);
}

void GrayscaleEffect::Awake()
{
    TakeEngineShader(shader, kShaderName);
}

void SepiaToneEffect::Awake()
{
    TakeEngineShader(shader, kShaderName);
}

void TonemappingEffect::Awake()
{
    TakeEngineShader(tonemapShader, kShaderName);
}

void TwirlEffect::Awake()
{
    TakeEngineShader(shader, kShaderName);
}

// The twist itself is drawn by the shared Distort helper, as in VortexEffect; the two differ in
// the shader their material comes from.
void TwirlEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    const Ref<OrvanEngine::Material> material = GetMaterial();
    if (Missing(material))
        EffectBlit(source, destination);
    else
        ImageEffectDrawing::Distort(material, source, destination, twistDegrees, pivot, extent);
}

void VortexEffect::Awake()
{
    TakeEngineShader(shader, kShaderName);
}

void VortexEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    const Ref<OrvanEngine::Material> material = GetMaterial();
    if (Missing(material))
        EffectBlit(source, destination);
    else
        ImageEffectDrawing::Distort(material, source, destination, twistDegrees, pivot, extent);
}

// The curve texture is made only for operator 1, the one that reads it. As this runs before each
// render, a later switch to operator 1 gets its texture on the next frame.
bool TonemappingEffect::PrepareResources()
{
    TestSupport(false, true);
    tonemapMaterial = RequireMaterial(tonemapShader, tonemapMaterial);
    if (Missing(curveTexture) && operatorKind == 1)
    {
        curveTexture = OrvanEngine::New<OrvanEngine::Texture2D>(256, 1, OrvanEngine::TextureFormat::ARGB32, false, true);
        curveTexture->set_filterMode(OrvanEngine::FilterMode::Bilinear);
        curveTexture->set_wrapMode(OrvanEngine::TextureWrapMode::Clamp);
        curveTexture->set_hideFlags(OrvanEngine::HideFlags::DontSave);
    }
    if (Missing(tonemapMaterial))
        supported = false;
    if (!supported)
        WarnDisabled();
    return supported;
}

// Samples userCurve into the 256 texel table and returns the factor that takes a curve time to the
// table's 0 to 1 coordinate. The default curve ends at time 2, so the factor is 0.5 and time 2
// lands on 1. PrepareResources must have made curveTexture for operator 1 first.
float TonemappingEffect::BakeCurve()
{
    // A null or empty curve is replaced in the field itself, so later frames find the default
    // there.
    if (userCurve.IsNullReference() || userCurve->get_length() == 0)
    {
        Ref<OrvanEngine::Array<OrvanEngine::Keyframe>> keys = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Keyframe>>(2);
        (*keys)[0] = OrvanEngine::Keyframe(0.0f, 0.0f);
        (*keys)[1] = OrvanEngine::Keyframe(2.0f, 1.0f);
        userCurve = OrvanEngine::New<OrvanEngine::AnimationCurve>(keys);
    }
    float range = 1.0f;
    // The time of the last key is the end of the curve's range.
    if (userCurve->get_length() > 0)
        range = userCurve->get_Item(userCurve->get_length() - 1).m_Time;
    // Written as a negated comparison so that NaN is caught too. A range of 0 would make the
    // returned factor infinite.
    if (!(range > 0.0f) || !std::isfinite(range))
        range = 1.0f;
    for (float i = 0.0f; i <= 1.0f; i += 1.0f / 255.0f)
    {
        const float c = userCurve->Evaluate(i * range);
        curveTexture->SetPixel(static_cast<int32_t>(std::floor(i * 255.0f)), 0, OrvanEngine::Color(c, c, c, 1.0f));
    }
    // The pixels set above reach the graphics device only with Apply.
    curveTexture->Apply();
    return 1.0f / range;
}

// Dropping the luminance history makes the next adaptive frame start from its own measurement and
// not from one taken before the disable.
void TonemappingEffect::OnDisable()
{
    DropOwned(luminanceHistory);
    DropOwned(tonemapMaterial);
    DropOwned(curveTexture);
}

// Returns true only on the call that makes the 1 by 1 target, which tells the caller that there is
// no earlier luminance in it. It also picks luminanceFormat, so it has to run before that field is
// read.
bool TonemappingEffect::EnsureHistoryTarget()
{
    if (!Missing(luminanceHistory))
        return false;
    luminanceFormat = GetEffectDevice().supportsRenderTextureFormat(13) ? 13 : 2;
    // Luminance is data, never colour-space converted.
    luminanceHistory = OrvanEngine::New<OrvanEngine::RenderTexture>(1, 1, 0, static_cast<OrvanEngine::RenderTextureFormat>(luminanceFormat),
                                                                   OrvanEngine::RenderTextureReadWrite::Linear);
    luminanceHistory->set_hideFlags(OrvanEngine::HideFlags::DontSave);
    return true;
}

// Counts the halvings until the side drops below 2, rounding down each time. 256 gives 8; 5 goes
// to 2 and then 1, which gives 2; 0 and 1 give 0.
int32_t TonemappingEffect::PyramidLevels(int32_t side)
{
    int32_t levels = 0;
    while (side >= 2)
    {
        side /= 2;
        ++levels;
    }
    return levels;
}

// Operators 0, 2, 3 and 4 are a single pass with an exposure, and 1 is a pass through the baked
// curve. 5 and 6 first measure the frame's luminance and adapt to it over time. Another number
// logs an error and copies the image.
void TonemappingEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    if (!PrepareResources())
    {
        EffectBlit(source, destination);
        return;
    }
    // The negated comparison also replaces NaN, which a plain less-than test would let through.
    // The same form guards adaptSpeed and keyValue below.
    if (!(exposure >= 0.001f))
        exposure = 0.001f;
    // Stays -1 for the operators that are not a single exposure pass.
    int32_t pass = -1;
    float exposureSent = exposure;
    switch (operatorKind)
    {
    case 0: pass = 6; break;
    case 2: pass = 5; break;
    case 3: pass = 8; break;
    case 4:
        pass = 7;
        exposureSent = exposure * 0.5f;
        break;
    default: break;
    }
    if (pass >= 0)
    {
        tonemapMaterial->SetFloat(kExposureProperty, exposureSent);
        EffectBlit(source, destination, tonemapMaterial, pass);
        return;
    }
    if (operatorKind == 1)
    {
        tonemapMaterial->SetFloat(kRangeScaleProperty, BakeCurve());
        tonemapMaterial->SetTexture(kCurveProperty, curveTexture);
        EffectBlit(source, destination, tonemapMaterial, 4);
        return;
    }
    // The adaptive operators measure the image in a halving pyramid.
    const bool fresh = EnsureHistoryTarget();
    const OrvanEngine::RenderTextureFormat format = static_cast<OrvanEngine::RenderTextureFormat>(luminanceFormat);
    // A side of at least 2 gives at least one pyramid level, so there is a last level to take the
    // luminance from.
    const int32_t side = std::max(adaptTargetSize, 2);
    const Ref<OrvanEngine::RenderTexture> square = EffectTemporary(side, side, format);
    EffectBlit(source, square);
    const int32_t levels = PyramidLevels(square->get_width());
    std::vector<Ref<OrvanEngine::RenderTexture>> pyramid;
    pyramid.reserve(static_cast<size_t>(levels));
    // A square of 256 gives 8 levels with sides 128, 64 and so on down to 1. The last level is a
    // single texel standing for the whole image.
    for (int32_t k = 0, w = square->get_width() / 2; k < levels; ++k, w /= 2)
        pyramid.push_back(EffectTemporary(std::max(w, 1), std::max(w, 1), format));
    if (!pyramid.empty())
    {
        EffectBlit(square, pyramid[0], tonemapMaterial, 1);
        for (size_t k = 0; k + 1 < pyramid.size(); ++k)
        {
            // Operator 6 reduces each level with a pass of its own, while operator 5 relies on the
            // plain copy to a smaller target.
            if (operatorKind == 6)
                EffectBlit(pyramid[k], pyramid[k + 1], tonemapMaterial, 9);
            else if (operatorKind == 5)
                EffectBlit(pyramid[k], pyramid[k + 1]);
        }
        if (!(adaptSpeed >= 0.001f))
            adaptSpeed = 0.001f;
        tonemapMaterial->SetFloat(kAdaptionSpeedProperty, adaptSpeed);
        // The history keeps its texel from frame to frame, and this tells the engine that drawing
        // onto it without a clear is intended.
        luminanceHistory->MarkRestoreExpected();
        // A new target has no earlier value to adapt from, so its first frame uses pass 3 and
        // later frames use pass 2.
        EffectBlit(pyramid.back(), luminanceHistory, tonemapMaterial, fresh ? 3 : 2);
    }
    if (!(keyValue >= 0.001f))
        keyValue = 0.001f;
    // The white point is sent squared: 2 becomes 4.
    tonemapMaterial->SetVector(kParametersProperty, OrvanEngine::Vector4(keyValue, keyValue, keyValue, whitePoint * whitePoint));
    tonemapMaterial->SetTexture(kAdaptedProperty, luminanceHistory);
    if (operatorKind == 5)
        EffectBlit(source, destination, tonemapMaterial, 0);
    else if (operatorKind == 6)
        EffectBlit(source, destination, tonemapMaterial, 10);
    else
    {
        OrvanEngine::Debug::LogError("TonemappingEffect: no tonemapping operator " + std::to_string(operatorKind) + "; the image is copied unchanged.");
        EffectBlit(source, destination);
    }
    // Only the adaptive path gets here; the returns above leave before the square and the pyramid
    // are taken.
    for (const Ref<OrvanEngine::RenderTexture>& level : pyramid)
        EffectRelease(level);
    EffectRelease(square);
}

void VignetteEffect::Awake()
{
    TakeEngineShader(vignetteShader, kVignetteShaderName);
    TakeEngineShader(edgeBlurShader, kEdgeBlurShaderName);
    TakeEngineShader(fringeShader, kFringeShaderName);
}

// All three materials are needed, because the render may use each of them; one missing turns the
// whole effect off.
bool VignetteEffect::PrepareResources()
{
    TestSupport(false);
    vignetteMaterial = RequireMaterial(vignetteShader, vignetteMaterial);
    edgeBlurMaterial = RequireMaterial(edgeBlurShader, edgeBlurMaterial);
    fringeMaterial = RequireMaterial(fringeShader, fringeMaterial);
    if (Missing(vignetteMaterial) || Missing(edgeBlurMaterial) || Missing(fringeMaterial))
        supported = false;
    if (!supported)
        WarnDisabled();
    return supported;
}

void VignetteEffect::OnDisable()
{
    DropOwned(vignetteMaterial);
    DropOwned(edgeBlurMaterial);
    DropOwned(fringeMaterial);
}

// Works in up to three stages: a blurred half-size copy when softenAmount is set, a vignette pass
// that gets this copy, and a fringe pass that writes destination. With softenAmount and strength
// both 0 the fringe pass reads source directly and no temporary is taken.
void VignetteEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    if (!PrepareResources())
    {
        EffectBlit(source, destination);
        return;
    }
    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    const bool prepass = softenAmount != 0.0f || strength != 0.0f;
    const OrvanEngine::RenderTextureFormat format = source->get_format();
    Ref<OrvanEngine::RenderTexture> color;
    Ref<OrvanEngine::RenderTexture> half;
    if (prepass)
    {
        const float aspect = static_cast<float>(w) / static_cast<float>(std::max(h, 1));
        color = EffectTemporary(w, h, format);
        if (softenAmount != 0.0f)
        {
            half = EffectTemporary(w / 2, h / 2, format);
            EffectBlit(source, half, fringeMaterial, 0);
            // Each round blurs vertically into b and then horizontally into a new half. The input
            // of a pass is released as soon as the pass is drawn, so at most two half-size images
            // are held at a time.
            for (int round = 0; round < 2; ++round)
            {
                edgeBlurMaterial->SetVector(kOffsetsProperty, OrvanEngine::Vector4(0.0f, edgeBlurSpread / 512.0f, 0.0f, 0.0f));
                const Ref<OrvanEngine::RenderTexture> b = EffectTemporary(w / 2, h / 2, format);
                EffectBlit(half, b, edgeBlurMaterial, -1);
                EffectRelease(half);
                // Dividing by the aspect makes the step equally long on screen both ways. At 1920
                // by 1080 with a spread of 1, 1 / 512 of the height is about 2.1 pixels, and 1 /
                // 512 / 1.78 of the width is about 2.1 pixels as well.
                edgeBlurMaterial->SetVector(kOffsetsProperty, OrvanEngine::Vector4(edgeBlurSpread / 512.0f / aspect, 0.0f, 0.0f, 0.0f));
                half = EffectTemporary(w / 2, h / 2, format);
                EffectBlit(b, half, edgeBlurMaterial, -1);
                EffectRelease(b);
            }
        }
        vignetteMaterial->SetFloat(kIntensityProperty, strength);
        vignetteMaterial->SetFloat(kBlurProperty, softenAmount);
        // half is still null here when only strength is set; softenAmount is then sent as 0.
        vignetteMaterial->SetTexture(kBlurredProperty, half);
        EffectBlit(source, color, vignetteMaterial, 0);
    }
    fringeMaterial->SetFloat(kLateralProperty, colourFringe);
    fringeMaterial->SetFloat(kAxialProperty, axialFringe);
    fringeMaterial->SetVector(kBlurDistanceProperty, OrvanEngine::Vector4(-edgeBlurDistance, edgeBlurDistance, 0.0f, 0.0f));
    // The lower bound keeps the quotient finite: a weight of 0 sends about 8.4 million and not
    // infinity.
    fringeMaterial->SetFloat(kLuminanceProperty, 1.0f / std::max(FLT_EPSILON, fringeLumaWeight));
    const Ref<OrvanEngine::RenderTexture> input = prepass ? color : source;
    input->set_wrapMode(OrvanEngine::TextureWrapMode::Clamp);
    EffectBlit(input, destination, fringeMaterial, variant == 1 ? 2 : 1);
    EffectRelease(color);
    EffectRelease(half);
}
namespace
{
// Both keys have a slope of 1, so the curve returns its input and changes no colour. Each call
// makes a new curve, so that editing one channel leaves the others alone.
Ref<OrvanEngine::AnimationCurve> CurvesStraightLine()
{
    Ref<OrvanEngine::Array<OrvanEngine::Keyframe>> keys = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Keyframe>>(2);
    (*keys)[0] = OrvanEngine::Keyframe(0.0f, 0.0f, 1.0f, 1.0f);
    (*keys)[1] = OrvanEngine::Keyframe(1.0f, 1.0f, 1.0f, 1.0f);
    return OrvanEngine::New<OrvanEngine::AnimationCurve>(keys);
}

// Makes the table only when it is missing, so calling this every frame costs little and keeps the
// contents. A new table holds no curve values until RebuildTables fills it.
void CurvesMakeTable(Ref<OrvanEngine::Texture2D>& table, int32_t height)
{
    if (!Missing(table))
        return;
    table = OrvanEngine::New<OrvanEngine::Texture2D>(256, height, OrvanEngine::TextureFormat::ARGB32, false, true);
    table->set_hideFlags(OrvanEngine::HideFlags::DontSave);
    table->set_wrapMode(OrvanEngine::TextureWrapMode::Clamp);
}

// Brings a curve's value into the 0 to 1 range of a table texel: 1.4 becomes 1, and NaN or
// infinity becomes 0. clamp alone would pass NaN on.
float CurvesValueAt(const Ref<OrvanEngine::AnimationCurve>& curve, float x)
{
    const float v = curve->Evaluate(x);
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
} // namespace

CurvesColorEffect::CurvesColorEffect()
    : redCurve(CurvesStraightLine()), greenCurve(CurvesStraightLine()), blueCurve(CurvesStraightLine()), depthCurve(CurvesStraightLine()),
      depthRedCurve(CurvesStraightLine()), depthGreenCurve(CurvesStraightLine()), depthBlueCurve(CurvesStraightLine())
{
}

void CurvesColorEffect::Awake()
{
    TakeEngineShader(simpleShader, kSimpleShaderName);
    TakeEngineShader(advancedShader, kAdvancedShaderName);
    TakeEngineShader(selectiveShader, kSelectiveShaderName);
}

// Setting the flag puts off filling the tables until the first render.
void CurvesColorEffect::Start()
{
    CameraImageEffect::Start();
    updateAtStart = true;
}

// Besides the materials this makes the three tables, which is why RebuildTables calls it before
// writing to them.
bool CurvesColorEffect::PrepareResources()
{
    TestSupport(curveMode == 1);
    simpleMaterial = RequireMaterial(simpleShader, simpleMaterial);
    depthMaterial = RequireMaterial(advancedShader, depthMaterial);
    selectiveMaterial = RequireMaterial(selectiveShader, selectiveMaterial);
    CurvesMakeTable(channelTable, 4);
    CurvesMakeTable(depthChannelTable, 4);
    CurvesMakeTable(depthTable, 1);
    if (Missing(simpleMaterial) || Missing(depthMaterial) || Missing(selectiveMaterial))
        supported = false;
    if (!supported)
        WarnDisabled();
    return supported;
}

// Bakes the curves into the tables that the shaders read. The render calls it only while
// updateAtStart is set, so a curve changed later shows after another call. If a colour curve is
// null or a table is missing, it returns and leaves the tables as they were.
void CurvesColorEffect::RebuildTables()
{
    PrepareResources();
    if (redCurve.IsNullReference() || greenCurve.IsNullReference() || blueCurve.IsNullReference() || Missing(channelTable) ||
        Missing(depthChannelTable) || Missing(depthTable))
        return;
    // A depth curve the scene leaves out reads as the straight line, never as none.
    for (Ref<OrvanEngine::AnimationCurve>* curve : {&depthCurve, &depthRedCurve, &depthGreenCurve, &depthBlueCurve})
        if (curve->IsNullReference())
            *curve = CurvesStraightLine();
    for (float x = 0.0f; x <= 1.0f; x += 0.003921569f)
    {
        // The column is the input level on a scale of 255, so an x of 0.5 would land in column
        // 127. The clamp keeps rounding in the running sum from leaving the table.
        const int32_t c = std::clamp(static_cast<int32_t>(std::floor(x * 255.0f)), 0, 255);
        const float r = CurvesValueAt(redCurve, x), g = CurvesValueAt(greenCurve, x), b = CurvesValueAt(blueCurve, x);
        // Rows 0, 1 and 2 hold red, green and blue, here and in the depth table for channels. The
        // value is repeated in the three colour components.
        channelTable->SetPixel(c, 0, OrvanEngine::Color(r, r, r, 1));
        channelTable->SetPixel(c, 1, OrvanEngine::Color(g, g, g, 1));
        channelTable->SetPixel(c, 2, OrvanEngine::Color(b, b, b, 1));
        const float z = CurvesValueAt(depthCurve, x);
        depthTable->SetPixel(c, 0, OrvanEngine::Color(z, z, z, 1));
        const float dr = CurvesValueAt(depthRedCurve, x), dg = CurvesValueAt(depthGreenCurve, x), db = CurvesValueAt(depthBlueCurve, x);
        depthChannelTable->SetPixel(c, 0, OrvanEngine::Color(dr, dr, dr, 1));
        depthChannelTable->SetPixel(c, 1, OrvanEngine::Color(dg, dg, dg, 1));
        depthChannelTable->SetPixel(c, 2, OrvanEngine::Color(db, db, db, 1));
    }
    channelTable->Apply();
    depthChannelTable->Apply();
    depthTable->Apply();
}

// Reads back one texel of the baked channel table; a missing table or a position outside it gives
// transparent black. The whole table is fetched for each call, so this does not suit a loop over
// many texels.
OrvanEngine::Color CurvesColorEffect::TableTexel(int32_t column, int32_t row) const
{
    if (Missing(channelTable) || column < 0 || column > 255 || row < 0 || row > 3)
        return OrvanEngine::Color(0, 0, 0, 0);
    const Ref<OrvanEngine::Array<OrvanEngine::Color>> texels = channelTable->GetPixels();
    // Rows lie one after the other, 256 texels each: column 10 in row 2 is element 522.
    return (*texels)[row * 256 + column];
}

void CurvesColorEffect::OnDisable()
{
    DropOwned(simpleMaterial);
    DropOwned(depthMaterial);
    DropOwned(selectiveMaterial);
    DropOwned(channelTable);
    DropOwned(depthChannelTable);
    DropOwned(depthTable);
    // The tables are gone, so the next render has to fill the new ones.
    updateAtStart = true;
}

// Draws the curves and saturation in one pass, then an optional second pass that replaces one
// colour with another.
void CurvesColorEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    if (!PrepareResources())
    {
        EffectBlit(source, destination);
        return;
    }
    // Runs after PrepareResources has succeeded, and clears the flag so that later frames reuse
    // the tables.
    if (updateAtStart)
    {
        RebuildTables();
        updateAtStart = false;
    }
    if (useDepth)
        if (const Ref<OrvanEngine::Camera> camera = OwnCamera(); camera != nullptr)
            camera->set_depthTextureMode(camera->get_depthTextureMode() | 1);
    Ref<OrvanEngine::RenderTexture> target = destination;
    // The second pass reads the result of the first, so that result needs an image of its own.
    // Otherwise the first pass writes destination directly and there is nothing to release.
    if (replaceColors)
        target = EffectTemporary(source->get_width(), source->get_height());
    Ref<OrvanEngine::Material> used = simpleMaterial;
    if (useDepth)
    {
        depthMaterial->SetTexture(kChannelsProperty, channelTable);
        depthMaterial->SetTexture(kDepthProperty, depthTable);
        depthMaterial->SetTexture(kDepthChannelsProperty, depthChannelTable);
        used = depthMaterial;
    }
    else
        simpleMaterial->SetTexture(kChannelsProperty, channelTable);
    used->SetFloat(kSaturationProperty, saturationLevel);
    EffectBlit(source, target, used, -1);
    if (replaceColors)
    {
        selectiveMaterial->SetColor(kFromProperty, selectFromColor);
        selectiveMaterial->SetColor(kToProperty, selectToColor);
        EffectBlit(target, destination, selectiveMaterial, -1);
        EffectRelease(target);
    }
}

void LookupColorEffect::Awake()
{
    TakeEngineShader(lookupShader, kShaderName);
}

// The result does not cover volume support, so OnRenderImage has to test supports3DTextures
// itself.
bool LookupColorEffect::PrepareResources()
{
    TestSupport(false);
    lookupMaterial = RequireMaterial(lookupShader, lookupMaterial);
    if (Missing(lookupMaterial))
        supported = false;
    // Without volumes the effect stays on, warning and copying every frame.
    if (!supported || !GetEffectDevice().supports3DTextures())
        WarnDisabled();
    return supported;
}

void LookupColorEffect::OnDisable()
{
    DropOwned(lookupMaterial);
}

// The volume is kept through a disable, unlike the material, so a lookup table in use is still
// there when the effect is enabled again.
void LookupColorEffect::OnDestroy()
{
    DropOwned(lutVolume);
}

// Builds a 16 by 16 by 16 table in which each texel holds its own coordinates as a colour, so a
// lookup returns its input.
void LookupColorEffect::MakeIdentityVolume()
{
    constexpr int32_t kSide = 16;
    Ref<OrvanEngine::Array<OrvanEngine::Color>> colours = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Color>>(kSide * kSide * kSide);
    // Divides by 15 and not 16, so that the last texel on each axis is exactly full intensity, up
    // to rounding.
    const float step = 1.0f / (kSide - 1.0f);
    // Red runs fastest, then green, then blue. The texel (1, 2, 3) is element 1 + 32 + 768 = 801
    // and holds about (0.067, 0.133, 0.2).
    for (int32_t k = 0; k < kSide; ++k)
        for (int32_t j = 0; j < kSide; ++j)
            for (int32_t i = 0; i < kSide; ++i)
                (*colours)[i + kSide * j + kSide * kSide * k] = OrvanEngine::Color(i * step, j * step, k * step, 1.0f);
    // The old volume is dropped before its reference is overwritten, as nothing could release it
    // afterwards.
    DropOwned(lutVolume);
    lutVolume = OrvanEngine::New<OrvanEngine::Texture3D>(kSide, kSide, kSide, OrvanEngine::TextureFormat::ARGB32, false);
    lutVolume->set_hideFlags(OrvanEngine::HideFlags::DontSave);
    lutVolume->set_filterMode(OrvanEngine::FilterMode::Bilinear);
    lutVolume->SetPixels(colours);
    lutVolume->Apply();
    lutSource = OrvanEngine::String::New("");
}

// Tells whether the height is the whole part of the square root of the width, as in a strip of
// square tiles set side by side. 256 by 16 passes, with 16 tiles of 16 by 16, while 256 by 256
// fails. A missing texture gives false.
bool LookupColorEffect::HasTileLayout(const Ref<OrvanEngine::Texture2D>& texture)
{
    if (Missing(texture))
        return false;
    const int32_t width = texture->get_width();
    return width >= 0 && texture->get_height() == static_cast<int32_t>(std::floor(std::sqrt(static_cast<double>(width))));
}

void LookupColorEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    if (!PrepareResources() || !GetEffectDevice().supports3DTextures())
    {
        EffectBlit(source, destination);
        return;
    }
    // Without a table the effect falls back to the identity one, made once and then kept.
    if (Missing(lutVolume))
        MakeIdentityVolume();
    const float n = static_cast<float>(std::max(lutVolume->get_width(), 1));
    lutVolume->set_wrapMode(OrvanEngine::TextureWrapMode::Clamp);
    // Scale and offset move a colour from 0 to 1 onto the texel centres. With n = 16 they are
    // 0.9375 and 0.03125, so 0 reads at 0.03125, the centre of the first texel, and 1 at 0.96875,
    // the centre of the last.
    lookupMaterial->SetFloat(kScaleProperty, (n - 1.0f) / n);
    lookupMaterial->SetFloat(kOffsetProperty, 1.0f / (2.0f * n));
    lookupMaterial->SetTexture(kVolumeProperty, lutVolume);
    // The pass depends on the colour space the device works in: 1 for linear, 0 otherwise.
    EffectBlit(source, destination, lookupMaterial, GetEffectDevice().linearColorSpace() ? 1 : 0);
}
} // namespace Game::ImageEffects

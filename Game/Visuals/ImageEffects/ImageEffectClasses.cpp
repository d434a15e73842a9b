// The camera image effects' script classes: their fields as the scenes set them,
// their engine messages, and where the add-component menu offers them.
#include "Game/Visuals/ImageEffects/BlurEffects.h"
#include "Game/Visuals/ImageEffects/ColorEffects.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AttributeHelperEngine.h"
#include "ScriptApi/Attributes.h"

namespace Game::ImageEffects
{
// Bases are registered before the classes that name them in Base: CameraImageEffect and
// ShaderImageEffect come first, and the blur classes follow through the call at the end, so a
// caller needs only this one function. Each string stands on its own beside its member pointer, so
// renaming a C++ member does not change it. Keep the string when renaming a member, because the
// scenes set the fields under these names.
void RegisterImageEffectClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::Attr;
    using OrvanEngine::ComponentMenu;
    using OrvanEngine::RequireComponents;
    using OrvanEngine::RunInEditModeAttribute;
    // PrepareResources is virtual and has no entry, since it is reached from C++ and not as an
    // engine message. There is no OnDisable entry either, so each effect built on this class that
    // owns materials has to register its own.
    img.Class<CameraImageEffect>("Game", "CameraImageEffect")
        .Base<OrvanEngine::MonoBehaviour>()
        .Attribute(RequireComponents<OrvanEngine::Camera>())
        .Attribute(Attr<RunInEditModeAttribute>())
        .Field("halfFloatTargets", &CameraImageEffect::halfFloatTargets)
        .Field("computePath", &CameraImageEffect::computePath)
        .Field("supported", &CameraImageEffect::supported)
        .Method("OnEnable", &CameraImageEffect::OnEnable)
        .Method("Start", &CameraImageEffect::Start);
    // Start is virtual, so this member pointer runs a derived class's override when the object has
    // one. OnDisable is not virtual and always runs the version of this class. The material slot
    // is protected and gets no field entry, which keeps it out of the scene's data. Edit-mode
    // running is not declared here, so the effects below add it themselves.
    img.Class<ShaderImageEffect>("Game", "ShaderImageEffect")
        .Base<OrvanEngine::MonoBehaviour>()
        .Attribute(RequireComponents<OrvanEngine::Camera>())
        .Attribute(ComponentMenu(""))
        .Field("shader", &ShaderImageEffect::shader)
        .Method("Start", &ShaderImageEffect::Start)
        .Method("OnDisable", &ShaderImageEffect::OnDisable);
    // Only what the class adds is listed. The shader field, Start and OnDisable are left to the
    // ShaderImageEffect entry.
    img.Class<GrayscaleEffect>("Game", "GrayscaleEffect")
        .Base<ShaderImageEffect>()
        .Attribute(ComponentMenu("Image Effects/Color Adjustments/Grayscale"))
        .Attribute(Attr<RunInEditModeAttribute>())
        .Field("greyRamp", &GrayscaleEffect::greyRamp)
        .Field("rampShift", &GrayscaleEffect::rampShift)
        .Method("Awake", &GrayscaleEffect::Awake)
        .Method("OnRenderImage", &GrayscaleEffect::OnRenderImage);
    // No fields of its own: the one thing a scene can set for it is the shader reference listed
    // for ShaderImageEffect.
    img.Class<SepiaToneEffect>("Game", "SepiaToneEffect")
        .Base<ShaderImageEffect>()
        .Attribute(ComponentMenu("Image Effects/Color Adjustments/Sepia Tone"))
        .Attribute(Attr<RunInEditModeAttribute>())
        .Method("Awake", &SepiaToneEffect::Awake)
        .Method("OnRenderImage", &SepiaToneEffect::OnRenderImage);
    // Twirl and vortex carry the same three field names, but their member pointers belong to two
    // unrelated classes, so each needs its own full entry. A field added to one does not appear in
    // the other.
    img.Class<TwirlEffect>("Game", "TwirlEffect")
        .Base<ShaderImageEffect>()
        .Attribute(ComponentMenu("Image Effects/Displacement/Twirl"))
        .Attribute(Attr<RunInEditModeAttribute>())
        .Field("extent", &TwirlEffect::extent)
        .Field("twistDegrees", &TwirlEffect::twistDegrees)
        .Field("pivot", &TwirlEffect::pivot)
        .Method("Awake", &TwirlEffect::Awake)
        .Method("OnRenderImage", &TwirlEffect::OnRenderImage);
    // Apart from the class and the menu path this entry matches the twirl's. Check the member
    // pointers after copying lines between the two, as a pointer to a TwirlEffect member does not
    // belong to this class.
    img.Class<VortexEffect>("Game", "VortexEffect")
        .Base<ShaderImageEffect>()
        .Attribute(ComponentMenu("Image Effects/Displacement/Vortex"))
        .Attribute(Attr<RunInEditModeAttribute>())
        .Field("extent", &VortexEffect::extent)
        .Field("twistDegrees", &VortexEffect::twistDegrees)
        .Field("pivot", &VortexEffect::pivot)
        .Method("Awake", &VortexEffect::Awake)
        .Method("OnRenderImage", &VortexEffect::OnRenderImage);
    // The low-dynamic-range attribute is attached to OnRenderImage and not to the class, because
    // it describes what that one step does to the image. It is the only method attribute in these
    // registrations, so keep it with the method if the entry is reordered or split.
    img.Class<TonemappingEffect>("Game", "TonemappingEffect")
        .Base<CameraImageEffect>()
        .Attribute(ComponentMenu("Image Effects/Color Adjustments/Tonemapping"))
        .Attribute(RequireComponents<OrvanEngine::Camera>())
        .Attribute(Attr<RunInEditModeAttribute>())
        .Field("operatorKind", &TonemappingEffect::operatorKind)
        .Field("adaptTargetSize", &TonemappingEffect::adaptTargetSize)
        .Field("userCurve", &TonemappingEffect::userCurve)
        .Field("exposure", &TonemappingEffect::exposure)
        .Field("keyValue", &TonemappingEffect::keyValue)
        .Field("whitePoint", &TonemappingEffect::whitePoint)
        .Field("adaptSpeed", &TonemappingEffect::adaptSpeed)
        .Field("tonemapShader", &TonemappingEffect::tonemapShader)
        .Field("luminanceFormat", &TonemappingEffect::luminanceFormat)
        .Method("OnDisable", &TonemappingEffect::OnDisable)
        .Method("Awake", &TonemappingEffect::Awake)
        .Method("OnRenderImage", &TonemappingEffect::OnRenderImage, {Attr<OrvanEngine::ImageEffectTransformsToLDR>()});
    // Three shader references are listed because the effect takes a separate shader for the
    // vignette, the edge blur and the colour fringe. A scene can replace one of them and leave the
    // others alone.
    img.Class<VignetteEffect>("Game", "VignetteEffect")
        .Base<CameraImageEffect>()
        .Attribute(ComponentMenu("Image Effects/Camera/Vignette and Chromatic Aberration"))
        .Attribute(RequireComponents<OrvanEngine::Camera>())
        .Attribute(Attr<RunInEditModeAttribute>())
        .Field("variant", &VignetteEffect::variant)
        .Field("strength", &VignetteEffect::strength)
        .Field("colourFringe", &VignetteEffect::colourFringe)
        .Field("axialFringe", &VignetteEffect::axialFringe)
        .Field("softenAmount", &VignetteEffect::softenAmount)
        .Field("edgeBlurSpread", &VignetteEffect::edgeBlurSpread)
        .Field("fringeLumaWeight", &VignetteEffect::fringeLumaWeight)
        .Field("edgeBlurDistance", &VignetteEffect::edgeBlurDistance)
        .Field("vignetteShader", &VignetteEffect::vignetteShader)
        .Field("edgeBlurShader", &VignetteEffect::edgeBlurShader)
        .Field("fringeShader", &VignetteEffect::fringeShader)
        .Method("OnDisable", &VignetteEffect::OnDisable)
        .Method("Awake", &VignetteEffect::Awake)
        .Method("OnRenderImage", &VignetteEffect::OnRenderImage);
    // Start is listed again although CameraImageEffect has an entry for it: that method is not
    // virtual, so the base's pointer would run the base version even on this class. The camera
    // requirement is stated on the base entry and not repeated here.
    img.Class<CurvesColorEffect>("Game", "CurvesColorEffect")
        .Base<CameraImageEffect>()
        .Attribute(ComponentMenu("Image Effects/Color Adjustments/Color Correction (Curves, Saturation)"))
        .Attribute(Attr<RunInEditModeAttribute>())
        .Field("redCurve", &CurvesColorEffect::redCurve)
        .Field("greenCurve", &CurvesColorEffect::greenCurve)
        .Field("blueCurve", &CurvesColorEffect::blueCurve)
        .Field("useDepth", &CurvesColorEffect::useDepth)
        .Field("depthCurve", &CurvesColorEffect::depthCurve)
        .Field("depthRedCurve", &CurvesColorEffect::depthRedCurve)
        .Field("depthGreenCurve", &CurvesColorEffect::depthGreenCurve)
        .Field("depthBlueCurve", &CurvesColorEffect::depthBlueCurve)
        .Field("saturationLevel", &CurvesColorEffect::saturationLevel)
        .Field("replaceColors", &CurvesColorEffect::replaceColors)
        .Field("selectFromColor", &CurvesColorEffect::selectFromColor)
        .Field("selectToColor", &CurvesColorEffect::selectToColor)
        .Field("curveMode", &CurvesColorEffect::curveMode)
        .Field("refreshTables", &CurvesColorEffect::refreshTables)
        .Field("advancedShader", &CurvesColorEffect::advancedShader)
        .Field("simpleShader", &CurvesColorEffect::simpleShader)
        .Field("selectiveShader", &CurvesColorEffect::selectiveShader)
        .Method("Awake", &CurvesColorEffect::Awake)
        .Method("Start", &CurvesColorEffect::Start)
        .Method("OnDisable", &CurvesColorEffect::OnDisable)
        .Method("OnRenderImage", &CurvesColorEffect::OnRenderImage);
    // Both OnDisable and OnDestroy are listed, so switching the effect off and destroying it reach
    // separate methods. Dropping either entry would leave that method without its engine message.
    img.Class<LookupColorEffect>("Game", "LookupColorEffect")
        .Base<CameraImageEffect>()
        .Attribute(ComponentMenu("Image Effects/Color Adjustments/Color Correction (3D Lookup Texture)"))
        .Attribute(Attr<RunInEditModeAttribute>())
        .Field("lookupShader", &LookupColorEffect::lookupShader)
        .Field("lutVolume", &LookupColorEffect::lutVolume)
        .Field("lutSource", &LookupColorEffect::lutSource)
        .Method("Awake", &LookupColorEffect::Awake)
        .Method("OnDisable", &LookupColorEffect::OnDisable)
        .Method("OnDestroy", &LookupColorEffect::OnDestroy)
        .Method("OnRenderImage", &LookupColorEffect::OnRenderImage);
    // Comes after the CameraImageEffect entry above, which two of the blur classes name as their
    // base.
    RegisterBlurEffectClasses(img);
}

// Expects CameraImageEffect to be registered already, so call it through
// RegisterImageEffectClasses and not on its own. The using declarations are repeated because those
// in the other function end with its body.
void RegisterBlurEffectClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::Attr;
    using OrvanEngine::ComponentMenu;
    using OrvanEngine::RequireComponents;
    using OrvanEngine::RunInEditModeAttribute;
    // The fields named strength, stepScale, iterationCount and passSet also occur on other
    // effects. That causes no clash, since every Field call belongs to the class opened by its own
    // img.Class chain.
    img.Class<FastBloomEffect>("Game", "FastBloomEffect")
        .Base<CameraImageEffect>()
        .Attribute(ComponentMenu("Image Effects/Bloom and Glow/Bloom (Optimized)"))
        .Attribute(RequireComponents<OrvanEngine::Camera>())
        .Attribute(Attr<RunInEditModeAttribute>())
        .Field("cutoff", &FastBloomEffect::cutoff)
        .Field("strength", &FastBloomEffect::strength)
        .Field("stepScale", &FastBloomEffect::stepScale)
        .Field("fineScale", &FastBloomEffect::fineScale)
        .Field("iterationCount", &FastBloomEffect::iterationCount)
        .Field("passSet", &FastBloomEffect::passSet)
        .Field("glowShader", &FastBloomEffect::glowShader)
        .Method("Awake", &FastBloomEffect::Awake)
        .Method("OnDisable", &FastBloomEffect::OnDisable)
        .Method("OnRenderImage", &FastBloomEffect::OnRenderImage);
    // Shares stepScale, iterationCount and passSet with the bloom entry by name only. Neither
    // class derives from the other, so a change to one list has to be made in the other by hand.
    img.Class<FastBlurEffect>("Game", "FastBlurEffect")
        .Base<CameraImageEffect>()
        .Attribute(ComponentMenu("Image Effects/Blur/Blur (Optimized)"))
        .Attribute(RequireComponents<OrvanEngine::Camera>())
        .Attribute(Attr<RunInEditModeAttribute>())
        .Field("shrinkShift", &FastBlurEffect::shrinkShift)
        .Field("stepScale", &FastBlurEffect::stepScale)
        .Field("iterationCount", &FastBlurEffect::iterationCount)
        .Field("passSet", &FastBlurEffect::passSet)
        .Field("separableShader", &FastBlurEffect::separableShader)
        .Method("Awake", &FastBlurEffect::Awake)
        .Method("OnDisable", &FastBlurEffect::OnDisable)
        .Method("OnRenderImage", &FastBlurEffect::OnRenderImage);
    // This one derives straight from MonoBehaviour, so it takes no fields, messages or attributes
    // from CameraImageEffect. That is why Start and OnDisable are both listed here, while the two
    // entries above list only OnDisable.
    img.Class<BlurEffect>("Game", "BlurEffect")
        .Base<OrvanEngine::MonoBehaviour>()
        .Attribute(ComponentMenu("Image Effects/Blur/Blur"))
        .Attribute(Attr<RunInEditModeAttribute>())
        .Field("conePasses", &BlurEffect::conePasses)
        .Field("coneGrowth", &BlurEffect::coneGrowth)
        .Field("coneShader", &BlurEffect::coneShader)
        .Method("Awake", &BlurEffect::Awake)
        .Method("Start", &BlurEffect::Start)
        .Method("OnDisable", &BlurEffect::OnDisable)
        .Method("OnRenderImage", &BlurEffect::OnRenderImage);
}
} // namespace Game::ImageEffects

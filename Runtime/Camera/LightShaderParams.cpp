/*
 * Turns selected lights into built-in shader values, light-type keyword bits and the light texture
 * property. The forward path applies an object's block first, vertex lights and then the main
 * light, and an additional pixel light later overwrites the same position, colour and matrix
 * values, so each has to be applied just before its own draw. The vertex-lit path fills eight
 * view-space slots instead, and its colour slots are shared with the forward vertex lights.
 * Light-type bits are cleared before new ones are set, so no type lingers from the previous light.
 * The scissor helpers at the end are independent of the rest.
 */
#include "Runtime/Camera/LightShaderParams.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderLoops/ForwardLighting.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Built-in value indices by name, resolved on first use.
struct LightParamIndices
{
    int lightPos = -1, lightColor = -1, lightMatrix = -1, posX = -1, posY = -1, posZ = -1, atten4 = -1, vertexParams = -1;
    int32_t lightTexture = -1;
    LightParamIndices()
    {
        InitBuiltinShaderParamNames();
        FindBuiltinVector("_WorldSpaceLightPos0", lightPos);
        FindBuiltinVector("_LightColor0", lightColor);
        FindBuiltinMatrix("_LightMatrix0", lightMatrix);
        FindBuiltinVector("orvan_4LightPosX0", posX);
        FindBuiltinVector("orvan_4LightPosY0", posY);
        FindBuiltinVector("orvan_4LightPosZ0", posZ);
        FindBuiltinVector("orvan_4LightAtten0", atten4);
        FindBuiltinVector("orvan_VertexLightParams", vertexParams);
        lightTexture = FastPropertyName::GetOrCreate("_LightTexture0");
    }
};
// The function-local static runs the name lookups once, on the first call, and every later call
// reuses the result.
const LightParamIndices& Indices()
{
    static const LightParamIndices s_Indices;
    return s_Indices;
}

// Touches only the five lowest bits, so the vertex-light keyword at bit 21 of the same word
// survives a change of light type.
void ClearLightKeywordBits(PassRenderContext& context) { context.keywords.words[0] &= ~static_cast<uint64_t>(kLightKeywordMask); }

// Area lights keep their reach in a separate field, so a caller that read m_Range directly would
// get the wrong one for them.
float LightReach(const SharedLightData& light) { return light.m_Type == kLightArea ? light.m_AreaRange : light.m_Range; }

Vector4f ScaledColor(const Vector4f& c, float factor) { return Vector4f(c.x * factor, c.y * factor, c.z * factor, c.w * factor); }

void SetLightTexture(PassRenderContext& context, const TexturePropertyValue& value)
{
    context.properties.SetTextureID(Indices().lightTexture, value.textureID, value.dimension);
}
} // namespace

// The linear factor is 1 at x = 0.64, which is 80% of the range, so the two branches meet there at
// 1 / 17. At x = 0.82 the result is 1 / 21.5 times 0.5, about 0.023, and at x = 1 it reaches 0
// instead of stopping at 1 / 26.
float LightAttenuationCurve(float x)
{
    const float a = 1.0f / (25.0f * x + 1.0f);
    if (x < 0.64000005f)
        return a;
    if (x <= 1.0f)
        return a * ((x - 0.64000005f) / -0.35999995f + 1.0f);
    return 0.0f;
}

// A light flagged as having a cookie but without a texture also gets the default value, ID 0 and
// dimension 2.
TexturePropertyValue GetLightCookieValue(const SharedLightData& light)
{
    TexturePropertyValue v;
    if (!light.m_HasCookie)
        return v;
    if (const Texture* cookie = light.m_Cookie)
    {
        v.textureID = static_cast<int32_t>(cookie->GetTextureID());
        v.dimension = cookie->GetDimension();
    }
    return v;
}

// The products apply from right to left: world to light space first, then the scale, then the
// projection or offset. A non-directional light's range, and a cookie's size, must be non-zero
// because they are divided by.
bool ComputeLightMatrix(const SharedLightData& light, Matrix4x4f& out)
{
    const Matrix4x4f& W = light.m_WorldToLight;
    const float r = light.m_Range;
    Matrix4x4f scale;
    switch (light.m_Type)
    {
        case kLightPoint:
            // Scales the range to unit length: with a range of 10, a point 5 units from the light
            // ends up at distance 0.5.
            scale.SetScale(Vector3f(1.0f / r, 1.0f / r, 1.0f / r));
            out = scale * W;
            return true;
        case kLightSpot:
        {
            scale.SetScale(Vector3f(1.0f / r, 1.0f / r, 1.0f / r));
            // The fourth coordinate becomes 2 tan(angle / 2) z, the cookie's projective divisor.
            Matrix4x4f P = Matrix4x4f::identity;
            P.Get(3, 0) = 0.0f;
            P.Get(3, 1) = 0.0f;
            P.Get(3, 2) = 2.0f / light.m_SpotCotangent;
            P.Get(3, 3) = 0.0f;
            // With a cotangent of 1 and a range of 10, the light-space point (5, 0, 5) on the
            // cone's edge becomes x = 0.5, w = 1. After the divide the cone therefore spans -0.5
            // to 0.5.
            out = P * scale * W;
            return true;
        }
        case kLightDirectional:
        {
            if (!light.m_HasCookie)
                return false;
            Matrix4x4f translate;
            translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
            scale.SetScale(Vector3f(1.0f / light.m_CookieSize, 1.0f / light.m_CookieSize, 0.0f));
            // The offset must come after the scale: with a cookie size of 10, light-space x from
            // -5 to 5 becomes -0.5 to 0.5 and then 0 to 1. Depth is flattened to 0.
            out = translate * scale * W;
            return true;
        }
        default: return false;
    }
}

// At most one light-type bit is set afterwards. Spot lights have a single keyword with or without
// a cookie, since they get a texture either way, and area lights end up with none.
void ApplyLightKeywords(const SharedLightData& light, PassRenderContext& context)
{
    ClearLightKeywordBits(context);
    uint64_t bit = 0;
    switch (light.m_Type)
    {
        case kLightSpot: bit = kLightKeywordSpot; break;
        case kLightDirectional: bit = light.m_HasCookie ? kLightKeywordDirectionalCookie : kLightKeywordDirectional; break;
        case kLightPoint: bit = light.m_HasCookie ? kLightKeywordPointCookie : kLightKeywordPoint; break;
        default: break;
    }
    context.keywords.words[0] |= bit;
}

// Point and spot lights without a cookie fall back to the default texture for their type. A
// directional light without one leaves the texture property as it was. The factor scales alpha as
// well as the colour.
void ApplyLightColorAndTexture(GfxDevice& device, PassRenderContext& context, const SharedLightData& light, const TexturePropertyValue& cookie,
                               const TexturePropertyValue& defaultSpot, const TexturePropertyValue& defaultPoint, float factor)
{
    device.GetBuiltinValues().vectors[Indices().lightColor] = ScaledColor(light.m_ShaderParams.color, factor);
    switch (light.m_Type)
    {
        case kLightPoint: SetLightTexture(context, light.m_HasCookie ? cookie : defaultPoint); break;
        case kLightSpot: SetLightTexture(context, light.m_HasCookie ? cookie : defaultSpot); break;
        case kLightDirectional:
            if (light.m_HasCookie)
                SetLightTexture(context, cookie);
            break;
        default: break;
    }
}

void ApplyPixelLight(GfxDevice& device, PassRenderContext& context, const SharedLightData& light, const TexturePropertyValue& cookie,
                     const TexturePropertyValue& defaultSpot, const TexturePropertyValue& defaultPoint, float fade)
{
    const LightParamIndices& I = Indices();
    BuiltinShaderValues& values = device.GetBuiltinValues();
    if (light.m_Type == kLightDirectional)
    {
        // The fourth component tells the two cases apart: 0 marks a direction towards the light,
        // hence the negated axis, and 1 marks a position.
        const Vector3f f = light.m_LightToWorld.GetAxisZ();
        values.vectors[I.lightPos] = Vector4f(-f.x, -f.y, -f.z, 0.0f);
    }
    else
    {
        const Vector3f p = light.GetWorldPosition();
        values.vectors[I.lightPos] = Vector4f(p.x, p.y, p.z, 1.0f);
    }
    // The result is ignored: where no matrix applies, the slot keeps whatever an earlier light
    // wrote.
    ComputeLightMatrix(light, values.matrices[I.lightMatrix]);
    ApplyLightKeywords(light, context);
    ApplyLightColorAndTexture(device, context, light, cookie, defaultSpot, defaultPoint, fade);
}

void ApplyObjectLightBlock(GfxDevice& device, PassRenderContext& context, const ObjectLightBlock& block, const TexturePropertyValue& defaultSpot,
                           const TexturePropertyValue& defaultPoint)
{
    const LightParamIndices& I = Indices();
    BuiltinShaderValues& values = device.GetBuiltinValues();
    const int vertexCount = block.vertexLightCount < 4 ? block.vertexLightCount : 4;
    // Four slots are written even when fewer are used. The spare ones get a black colour, so
    // lights from the previous object do not carry over.
    if (vertexCount > 0)
    {
        float x[4] = {0, 0, 0, 0}, y[4] = {0, 0, 0, 0}, z[4] = {0, 0, 0, 0}, atten[4] = {1, 1, 1, 1};
        for (int i = 0; i < 4; ++i)
        {
            Vector4f colour(0, 0, 0, 0);
            // The vertex lights lie behind the pixel lights in the block, so with two pixel lights
            // the first vertex light is at index 2.
            const int at = block.pixelLightCount + i;
            if (i < vertexCount && at < ObjectLightBlock::kMaxLights && block.lights[at])
            {
                const SharedLightData& l = *block.lights[at];
                const Vector3f p = l.GetWorldPosition();
                x[i] = p.x, y[i] = p.y, z[i] = p.z;
                const float reach = LightReach(l);
                // With this factor 1 / (1 + d2 * atten) matches the unfaded part of
                // LightAttenuationCurve: a reach of 10 gives 0.25, and at distance 10 the light is
                // down to 1 / 26. The check avoids dividing by a zero reach.
                atten[i] = reach > 0.0f ? 25.0f / (reach * reach) : 1.0f;
                float fade = 1.0f;
                if (i == 0 && block.lastPixelLightFade != 1.0f)
                    fade = 1.0f - block.lastPixelLightFade;   // the repeated last pixel light fades in
                else if (i == vertexCount - 1)
                    fade = block.lastVertexLightFade;
                colour = ScaledColor(l.m_ShaderParams.color, fade);
            }
            values.vectors[kVecLightColor0 + i] = colour;
        }
        // Stored by axis rather than by light: each vector holds one coordinate of all four
        // lights.
        values.vectors[I.posX] = Vector4f(x[0], x[1], x[2], x[3]);
        values.vectors[I.posY] = Vector4f(y[0], y[1], y[2], y[3]);
        values.vectors[I.posZ] = Vector4f(z[0], z[1], z[2], z[3]);
        values.vectors[I.atten4] = Vector4f(atten[0], atten[1], atten[2], atten[3]);
        context.keywords.Enable(kVertexLightOnKeyword);
    }
    else
        context.keywords.words[0] &= ~(1ull << kVertexLightOnKeyword);

    if (block.mainLight)
    {
        const SharedLightData& main = *block.mainLight;
        const Vector3f f = main.m_LightToWorld.GetAxisZ();
        values.vectors[I.lightPos] = Vector4f(-f.x, -f.y, -f.z, 0.0f);
        ComputeLightMatrix(main, values.matrices[I.lightMatrix]);
        // Comes after the vertex-light keyword was set, which is fine because only the light-type
        // bits are cleared here.
        ApplyLightKeywords(main, context);
        ApplyLightColorAndTexture(device, context, main, GetLightCookieValue(main), defaultSpot, defaultPoint, block.probeOcclusion);
        return;
    }
    // Without a main light, position and colour are zeroed so the previous object's light adds
    // nothing; the light matrix and texture are left as they were.
    values.vectors[I.lightPos] = Vector4f(0, 0, 0, 0);
    values.vectors[I.lightColor] = Vector4f(0, 0, 0, 0);
    ClearLightKeywordBits(context);
}

void ApplyVertexLitLights(GfxDevice& device, PassRenderContext& context, int count, const CulledLight* const* lights)
{
    const LightParamIndices& I = Indices();
    BuiltinShaderValues& values = device.GetBuiltinValues();
    const int n = count < 0 ? 0 : (count > 8 ? 8 : count);
    // Model-view: the world matrix the loop set (identity for these passes) under the view.
    const Matrix4x4f V = device.GetViewMatrix() * device.GetWorldMatrix();
    bool anySpot = false, anyPositioned = false;
    int written = 0;
    for (int i = 0; i < n; ++i)
    {
        const CulledLight* culled = lights ? lights[i] : nullptr;
        if (!culled || !culled->lightData)
            continue;
        const LightShaderParams& p = culled->lightData->m_ShaderParams;
        // Slots are handed out only to usable lights, so a null entry leaves no gap: lights 0 and
        // 2 land in slots 0 and 1.
        const int slot = written++;
        values.vectors[kVecLightColor0 + slot] = Vector4f(p.color.x * culled->fade, p.color.y * culled->fade, p.color.z * culled->fade, 1.0f);
        if (p.type == kLightDirectional)
        {
            // For a directional light the position field holds a direction, so it is transformed
            // without translation and then negated.
            const Vector3f d = V.MultiplyVector3(Vector3f(p.position.x, p.position.y, p.position.z));
            values.vectors[kVecLightPosition0 + slot] = Vector4f(-d.x, -d.y, -d.z, 0.0f);
        }
        else
        {
            const Vector3f q = V.MultiplyPoint3(Vector3f(p.position.x, p.position.y, p.position.z));
            values.vectors[kVecLightPosition0 + slot] = Vector4f(q.x, q.y, q.z, 1.0f);
            anyPositioned = true;
        }
        const float range2 = p.range * p.range;
        if (p.spotAngle > 0.0f)
        {
            const Vector3f d = V.MultiplyVector3(Vector3f(p.spotDirection.x, p.spotDirection.y, p.spotDirection.z));
            values.vectors[kVecSpotDirection0 + slot] = Vector4f(-d.x, -d.y, -d.z, 0.0f);
            const float radians = p.spotAngle * 3.14159265358979f / 180.0f;
            const float c = std::cos(radians * 0.5f), q = std::cos(radians * 0.25f);
            // The angle is the full cone in degrees. For 60 degrees c = cos 30 = 0.866 and q = cos
            // 15 = 0.966, giving a scale of about 10, so (cosine - c) * scale runs from 0 at the
            // cone's edge to 1 at half that angle. Very narrow cones can round q and c to the same
            // value, hence the check.
            values.vectors[kVecLightAtten0 + slot] = Vector4f(c, q != c ? 1.0f / (q - c) : 1.0f, p.attenuationFactor, range2);
            anySpot = true;
        }
        else
        {
            // Neutral values for lights without a cone: in the same formula, -1 and 1 give at
            // least 1 for any cosine from 0 up.
            values.vectors[kVecSpotDirection0 + slot] = Vector4f(0, 0, 1, 0);
            values.vectors[kVecLightAtten0 + slot] = Vector4f(-1, 1, p.attenuationFactor, range2);
        }
    }
    // Blacks out the remaining slots, which would otherwise still hold lights from an earlier
    // call; with no lights at all this covers all eight.
    for (int i = written; i < 8; ++i)
    {
        values.vectors[kVecLightColor0 + i] = Vector4f(0, 0, 0, 0);
        values.vectors[kVecLightPosition0 + i] = Vector4f(0, 0, 1, 0);
    }
    values.vectors[I.vertexParams] = Vector4f(static_cast<float>(written), 0, 1, 0);
    // One spot light is enough to select the spot keyword, even beside point lights. Directional
    // lights alone set no bit.
    ClearLightKeywordBits(context);
    if (anySpot)
        context.keywords.words[0] |= kLightKeywordSpot;
    else if (anyPositioned)
        context.keywords.words[0] |= kLightKeywordPoint;
}

// In stereo the array must hold two rectangles, and any eye index other than 1 uses the first.
// Without stereo the first is always used.
void SetLightScissor(const LightRect* rectangles, bool stereo, const float viewport[4], bool viewportRelative, GfxDevice& device)
{
    const int eye = stereo ? (device.GetStereoEyeIndex() == 1 ? 1 : 0) : 0;
    const LightRect& r = rectangles[eye];
    Rectf pixels;
    // The rectangle is in fractions of the viewport, given as x, y, width, height. For a viewport
    // of (100, 50, 800, 600), x = 0.25 and width = 0.5 become 200 and 400, and the viewport offset
    // then moves x to 300 unless the caller wants it relative.
    pixels.x = r.x * viewport[2];
    pixels.width = r.width * viewport[2];
    pixels.y = r.y * viewport[3];
    pixels.height = r.height * viewport[3];
    if (!viewportRelative)
    {
        pixels.x += viewport[0];
        pixels.y += viewport[1];
    }
    device.SetScissorRect(RectfToRectInt(pixels));
}

// Unlike SetLightScissor, this applies no viewport scale or offset, so the rectangle must already
// be in pixels.
void SetOrClearScissor(bool enable, const LightRect& rectangle, GfxDevice& device)
{
    if (!enable)
    {
        device.DisableScissor();
        return;
    }
    Rectf r;
    r.x = rectangle.x, r.y = rectangle.y, r.width = rectangle.width, r.height = rectangle.height;
    device.SetScissorRect(RectfToRectInt(r));
}

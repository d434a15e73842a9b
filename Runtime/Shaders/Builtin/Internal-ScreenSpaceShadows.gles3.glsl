#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    // The view-space far-plane corner, forward positive.
    xlv_RAY = _glesNormal;
}
#endif
#ifdef FRAGMENT
precision highp float;
precision highp sampler2DShadow;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 orvan_CameraToWorld;
uniform highp mat4 orvan_WorldToShadow0;
uniform highp mat4 orvan_WorldToShadow1;
uniform highp mat4 orvan_WorldToShadow2;
uniform highp mat4 orvan_WorldToShadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvan_ShadowFadeCenterAndType;
uniform highp vec4 _WorldSpaceCameraPos;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_RAY;
out highp vec4 _glesFragData0;
void main()
{
    highp float depth = texture(_CameraDepthTexture, xlv_TEXCOORD0).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 view = xlv_RAY * linear01;
    highp vec4 world = orvan_CameraToWorld * vec4(view, 1.0);
    // The cascade whose slice of the view holds the pixel, by its view depth; each
    // cascade's matrix leads into its own tile of the map. Past the last slice the
    // fade below has taken the shadow away.
    highp vec4 weights = vec4(greaterThanEqual(vec4(view.z), _LightSplitsNear)) * vec4(lessThan(vec4(view.z), _LightSplitsFar));
    highp vec4 coord = weights.x * (orvan_WorldToShadow0 * world) + weights.y * (orvan_WorldToShadow1 * world) +
                       weights.z * (orvan_WorldToShadow2 * world) + weights.w * (orvan_WorldToShadow3 * world);
    highp float lit = coord.w > 0.0 ? texture(_ShadowMapTexture, coord.xyz / coord.w) : 1.0;
    highp float shadow = mix(_LightShadowData.x, 1.0, lit);
    // Faded out towards the end of the shadow range.
    highp float distance = orvan_ShadowFadeCenterAndType.w > 0.0 ? length(world.xyz - orvan_ShadowFadeCenterAndType.xyz) : view.z;
    highp float fade = clamp(distance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
    _glesFragData0 = vec4(clamp(shadow + fade, 0.0, 1.0));
}
#endif

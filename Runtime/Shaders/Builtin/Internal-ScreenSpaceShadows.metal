#version 300 es
precision highp float;
// Hidden/Internal-ScreenSpaceShadows (Internal-ScreenSpaceShadows) in the Metal stand-in's dialect: the sums of Internal-ScreenSpaceShadows.gles3.glsl, constants in blocks.
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec3 in_NORMAL;
layout(location = 2) in vec4 in_TEXCOORD0;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_TEXCOORD0 = in_TEXCOORD0.xy;
    // The view-space far-plane corner, forward positive.
    xlv_RAY = in_NORMAL;
}
#pragma entry fragment xlatMtlMain
precision highp float;
precision highp sampler2DShadow;
layout(std140) uniform fbuffer_0 {
    vec4 _ZBufferParams;
    mat4 orvan_CameraToWorld;
    mat4 orvan_WorldToShadow0;
    mat4 orvan_WorldToShadow1;
    mat4 orvan_WorldToShadow2;
    mat4 orvan_WorldToShadow3;
    vec4 _LightSplitsNear;
    vec4 _LightSplitsFar;
    vec4 _LightShadowData;
    vec4 orvan_ShadowFadeCenterAndType;
    vec4 _WorldSpaceCameraPos;
};
uniform highp sampler2D ftexture_0;
#define _CameraDepthTexture ftexture_0
uniform highp sampler2DShadow ftexture_1;
#define _ShadowMapTexture ftexture_1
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

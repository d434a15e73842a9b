#version 300 es
precision highp float;
// Orvan/Lit (Lit-PrePassFinal-HDR) in the Metal stand-in's dialect: the sums of Lit-PrePassFinal-HDR.gles3.glsl, constants in blocks.
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    mat4 glstate_matrix_modelview0;
    mat4 orvan_WorldToObject;
    vec4 _MainTex_ST;
    vec4 _ProjectionParams;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec3 in_NORMAL;
layout(location = 2) in vec4 in_TEXCOORD0;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
out highp float xlv_FOGDEPTH;
out highp vec4 xlv_SCREEN;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_TEXCOORD0 = in_TEXCOORD0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // Row vector times the inverse: the inverse transpose, right under non-uniform scale.
    xlv_NORMAL = (vec4(in_NORMAL, 0.0) * orvan_WorldToObject).xyz;
    xlv_FOGDEPTH = -(glstate_matrix_modelview0 * in_POSITION).z;
    // The light buffer by clip position: the camera target may store its rows the other way up.
    // Where the pixel falls in the target, as a texture reads it: a render texture drawn with the
    // projection flipped (Metal's top-down rows) keeps its rows in the bottom-up order the screen-space
    // textures were drawn in, so the height is turned back by the flip (_ProjectionParams.x).
    xlv_SCREEN = gl_Position;
    xlv_SCREEN.y *= _ProjectionParams.x;
}
#pragma entry fragment xlatMtlMain
precision highp float;
layout(std140) uniform fbuffer_0 {
    vec4 _Color;
    vec4 orvan_SHAr;
    vec4 orvan_SHAg;
    vec4 orvan_SHAb;
    vec4 orvan_SHBr;
    vec4 orvan_SHBg;
    vec4 orvan_SHBb;
    vec4 orvan_SHC;
    vec4 orvan_FogStart;
    vec4 orvan_FogEnd;
    vec4 orvan_FogColor;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
uniform highp sampler2D ftexture_1;
#define _LightBuffer ftexture_1
float LinearFogFactor(float depth)
{
    float range = orvan_FogEnd.x - orvan_FogStart.x;
    return range > 0.0 ? clamp((orvan_FogEnd.x - depth) / range, 0.0, 1.0) : 1.0;
}
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp float xlv_FOGDEPTH;
in highp vec4 xlv_SCREEN;
out highp vec4 _glesFragData0;
vec3 ShadeSH9(vec3 n)
{
    vec4 n4 = vec4(n, 1.0);
    vec3 x1 = vec3(dot(orvan_SHAr, n4), dot(orvan_SHAg, n4), dot(orvan_SHAb, n4));
    vec4 vB = n.xyzz * n.yzzx;
    vec3 x2 = vec3(dot(orvan_SHBr, vB), dot(orvan_SHBg, vB), dot(orvan_SHBb, vB));
    return x1 + x2 + orvan_SHC.rgb * (n.x * n.x - n.y * n.y);
}
void main()
{
    vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    vec3 n = normalize(xlv_NORMAL);
    // An HDR light buffer holds the light itself.
    vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5;
    vec3 light = texture(_LightBuffer, uv).rgb;
    vec3 lit = albedo.rgb * (ShadeSH9(n) + light);
    _glesFragData0 = vec4(mix(orvan_FogColor.rgb, lit, LinearFogFactor(xlv_FOGDEPTH)), albedo.a);
}

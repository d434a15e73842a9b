#version 300 es
precision highp float;
// The base pass of Orvan/Lit Fade in the Metal stand-in's dialect: the lit base pass, its alpha times _Fade.
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    mat4 glstate_matrix_modelview0;
    mat4 orvan_WorldToObject;
    vec4 _MainTex_ST;
    mat4 orvan_ObjectToWorld;
    vec4 orvan_4LightPosX0;
    vec4 orvan_4LightPosY0;
    vec4 orvan_4LightPosZ0;
    vec4 orvan_4LightAtten0;
    vec4 glstate_light0_diffuse;
    vec4 glstate_light1_diffuse;
    vec4 glstate_light2_diffuse;
    vec4 glstate_light3_diffuse;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec3 in_NORMAL;
layout(location = 2) in vec4 in_TEXCOORD0;
out vec2 xlv_TEXCOORD0;
out vec3 xlv_NORMAL;
out float xlv_FOGDEPTH;
out highp vec3 xlv_VERTEXLIGHT;
#ifdef VERTEXLIGHT_ON
// The four vertex lights at a world position and normal: each N . L towards the light
// times 1 / (1 + d^2 k), k = 25 / range^2 (orvan_4LightAtten0), times its colour.
vec3 Shade4Lights(vec3 pos, vec3 n)
{
    vec4 toX = orvan_4LightPosX0 - pos.x;
    vec4 toY = orvan_4LightPosY0 - pos.y;
    vec4 toZ = orvan_4LightPosZ0 - pos.z;
    vec4 lengthSq = max(toX * toX + toY * toY + toZ * toZ, vec4(0.000001));
    vec4 ndotl = max(vec4(0.0), (toX * n.x + toY * n.y + toZ * n.z) * inversesqrt(lengthSq));
    vec4 diff = ndotl / (vec4(1.0) + lengthSq * orvan_4LightAtten0);
    return glstate_light0_diffuse.rgb * diff.x + glstate_light1_diffuse.rgb * diff.y + glstate_light2_diffuse.rgb * diff.z +
           glstate_light3_diffuse.rgb * diff.w;
}
#endif
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_TEXCOORD0 = in_TEXCOORD0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // Row vector times the inverse: the inverse transpose, right under non-uniform scale.
    xlv_NORMAL = (vec4(in_NORMAL, 0.0) * orvan_WorldToObject).xyz;
#ifdef VERTEXLIGHT_ON
    xlv_VERTEXLIGHT = Shade4Lights((orvan_ObjectToWorld * in_POSITION).xyz, normalize(xlv_NORMAL));
#else
    xlv_VERTEXLIGHT = vec3(0.0);
#endif
    xlv_FOGDEPTH = -(glstate_matrix_modelview0 * in_POSITION).z;
}
#pragma entry fragment xlatMtlMain
layout(std140) uniform fbuffer_0 {
    vec4 _Color;
    vec4 _WorldSpaceLightPos0;
    vec4 _LightColor0;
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
    vec4 orvan_FogParams;
    float _Fade;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
in vec2 xlv_TEXCOORD0;
in vec3 xlv_NORMAL;
in float xlv_FOGDEPTH;
in highp vec3 xlv_VERTEXLIGHT;
out vec4 frag_data;
// Fog by view depth: linear between orvan_FogStart and orvan_FogEnd (none when the range is
// empty), or with FOG_EXP e^(-density d) and with FOG_EXP2 e^(-(density d)^2), the density
// folded into orvan_FogParams (x: density / sqrt(ln 2), y: density / ln 2).
float FogFactor(float depth)
{
#if defined(FOG_EXP)
    return clamp(exp2(-orvan_FogParams.y * depth), 0.0, 1.0);
#elif defined(FOG_EXP2)
    float f = orvan_FogParams.x * depth;
    return clamp(exp2(-f * f), 0.0, 1.0);
#else
    float range = orvan_FogEnd.x - orvan_FogStart.x;
    return range > 0.0 ? clamp((orvan_FogEnd.x - depth) / range, 0.0, 1.0) : 1.0;
#endif
}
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
    float fog = FogFactor(xlv_FOGDEPTH);
    float ndotl = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    vec3 lit = albedo.rgb * (ShadeSH9(n) + xlv_VERTEXLIGHT + ndotl * _LightColor0.rgb);
    frag_data = vec4(mix(orvan_FogColor.rgb, lit, fog), albedo.a * _Fade);
}

#version 300 es
precision highp float;
// Orvan/Lit (Lit-Deferred-HDR) in the Metal stand-in's dialect: the sums of Lit-Deferred-HDR.gles3.glsl, constants in blocks.
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    mat4 glstate_matrix_modelview0;
    mat4 orvan_WorldToObject;
    vec4 _MainTex_ST;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec3 in_NORMAL;
layout(location = 2) in vec4 in_TEXCOORD0;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
out highp float xlv_FOGDEPTH;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_TEXCOORD0 = in_TEXCOORD0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // Row vector times the inverse: the inverse transpose, right under non-uniform scale.
    xlv_NORMAL = (vec4(in_NORMAL, 0.0) * orvan_WorldToObject).xyz;
    xlv_FOGDEPTH = -(glstate_matrix_modelview0 * in_POSITION).z;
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
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp float xlv_FOGDEPTH;
layout(location = 0) out highp vec4 _glesFragData0;
layout(location = 1) out highp vec4 _glesFragData1;
layout(location = 2) out highp vec4 _glesFragData2;
layout(location = 3) out highp vec4 _glesFragData3;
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
    _glesFragData0 = vec4(albedo.rgb, 1.0);
    _glesFragData1 = vec4(0.0);
    _glesFragData2 = vec4(n * 0.5 + 0.5, 1.0);
    // An HDR lighting target starts with the ambient term itself; the lights add to it.
    _glesFragData3 = vec4(albedo.rgb * ShadeSH9(n), 1.0);
}

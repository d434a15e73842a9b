#version 300 es
precision highp float;
// A far terrain patch's base map with the specular highlight in the Metal stand-in's dialect.
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    mat4 glstate_matrix_modelview0;
    mat4 orvan_WorldToObject;
    mat4 orvan_ObjectToWorld;
    vec4 _MainTex_ST;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec3 in_NORMAL;
layout(location = 2) in vec4 in_TEXCOORD0;
out vec2 xlv_TEXCOORD0;
out vec3 xlv_NORMAL;
out vec3 xlv_WORLDPOS;
out float xlv_FOGDEPTH;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_TEXCOORD0 = in_TEXCOORD0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_NORMAL = (vec4(in_NORMAL, 0.0) * orvan_WorldToObject).xyz;
    xlv_WORLDPOS = (orvan_ObjectToWorld * in_POSITION).xyz;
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
    vec4 _WorldSpaceCameraPos;
    vec4 _SpecColor;
    float _Shininess;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
in vec2 xlv_TEXCOORD0;
in vec3 xlv_NORMAL;
in vec3 xlv_WORLDPOS;
in float xlv_FOGDEPTH;
out vec4 frag_data;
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
    vec4 base = texture(_MainTex, xlv_TEXCOORD0);
    vec3 albedo = base.rgb * _Color.rgb;
    vec3 n = normalize(xlv_NORMAL);
    float range = orvan_FogEnd.x - orvan_FogStart.x;
    float fog = range > 0.0 ? clamp((orvan_FogEnd.x - xlv_FOGDEPTH) / range, 0.0, 1.0) : 1.0;
    float ndotl = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    vec3 h = normalize(_WorldSpaceLightPos0.xyz + normalize(_WorldSpaceCameraPos.xyz - xlv_WORLDPOS));
    float highlight = pow(max(0.0, dot(n, h)), max(_Shininess, 0.001) * 128.0) * base.a;
    vec3 lit = albedo * (ShadeSH9(n) + ndotl * _LightColor0.rgb) + _SpecColor.rgb * highlight * ndotl * _LightColor0.rgb;
    frag_data = vec4(mix(orvan_FogColor.rgb, lit, fog), 1.0);
}

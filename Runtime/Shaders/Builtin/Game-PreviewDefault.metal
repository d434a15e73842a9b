#version 300 es
precision highp float;
// Game/Preview Default in the Metal stand-in's dialect (the same sums as the GLES program).
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    mat4 orvan_WorldToObject;
    vec4 _MainTex_ST;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec3 in_NORMAL;
layout(location = 2) in vec4 in_TEXCOORD0;
out vec2 xlv_TEXCOORD0;
out vec3 xlv_NORMAL;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_TEXCOORD0 = in_TEXCOORD0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_NORMAL = (vec4(in_NORMAL, 0.0) * orvan_WorldToObject).xyz;
}
#pragma entry fragment xlatMtlMain
layout(std140) uniform fbuffer_0 {
    vec4 _Color;
    vec4 _PreviewShadow;
    vec4 _PreviewLight;
    vec4 _PreviewLightDirection;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
in vec2 xlv_TEXCOORD0;
in vec3 xlv_NORMAL;
out vec4 frag_data;
void main()
{
    vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    vec3 n = normalize(xlv_NORMAL);
    vec3 l = _PreviewLightDirection.xyz;
    float len = length(l);
    float ndotl = len > 0.0 ? max(0.0, dot(n, l / len)) : 0.0;
    frag_data = vec4(albedo.rgb * (_PreviewShadow.rgb + ndotl * _PreviewLight.rgb), albedo.a);
}

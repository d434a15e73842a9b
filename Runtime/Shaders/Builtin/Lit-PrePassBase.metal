#version 300 es
precision highp float;
// Orvan/Lit (Lit-PrePassBase) in the Metal stand-in's dialect: the sums of Lit-PrePassBase.gles3.glsl, constants in blocks.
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
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp float xlv_FOGDEPTH;
out highp vec4 _glesFragData0;
void main()
{
    // World normal in rgb; a Lambert surface has no specular power.
    _glesFragData0 = vec4(normalize(xlv_NORMAL) * 0.5 + 0.5, 0.0);
}

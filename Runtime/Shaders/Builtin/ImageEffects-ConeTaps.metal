#version 300 es
precision highp float;
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    vec4 _MainTex_ST;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec4 in_TEXCOORD0;
layout(location = 2) in vec4 in_TEXCOORD1;
layout(location = 3) in vec4 in_TEXCOORD2;
layout(location = 4) in vec4 in_TEXCOORD3;
out vec2 xlv_TEXCOORD0;
out vec2 xlv_TEXCOORD1;
out vec2 xlv_TEXCOORD2;
out vec2 xlv_TEXCOORD3;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_TEXCOORD0 = in_TEXCOORD0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_TEXCOORD1 = in_TEXCOORD1.xy;
    xlv_TEXCOORD2 = in_TEXCOORD2.xy;
    xlv_TEXCOORD3 = in_TEXCOORD3.xy;
}
#pragma entry fragment xlatMtlMain
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
in vec2 xlv_TEXCOORD0;
in vec2 xlv_TEXCOORD1;
in vec2 xlv_TEXCOORD2;
in vec2 xlv_TEXCOORD3;
out vec4 frag_data;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec2 uv1 = xlv_TEXCOORD1;
    vec2 uv2 = xlv_TEXCOORD2;
    vec2 uv3 = xlv_TEXCOORD3;
    vec4 result;
    result = 0.25 * (texture(_MainTex, uv) + texture(_MainTex, uv1) + texture(_MainTex, uv2) + texture(_MainTex, uv3));
    frag_data = result;
}

#version 300 es
precision highp float;
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    vec4 _MainTex_ST;
    vec4 _Color;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec4 in_COLOR;
layout(location = 2) in vec4 in_TEXCOORD0;
out vec4 xlv_COLOR;
out vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_COLOR = in_COLOR * _Color;
    xlv_TEXCOORD0 = in_TEXCOORD0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#pragma entry fragment xlatMtlMain
layout(std140) uniform fbuffer_0 {
    vec4 _TextureSampleAdd;
    float _Cover;
};
uniform mediump sampler2D ftexture_0;
#define _MainTex ftexture_0
in vec4 xlv_COLOR;
in vec2 xlv_TEXCOORD0;
out vec4 frag_data;
void main()
{
    vec4 color = (texture(_MainTex, xlv_TEXCOORD0) + _TextureSampleAdd) * xlv_COLOR;
    color.a *= clamp(_Cover, 0.0, 1.0);
    frag_data = color;
}

#version 300 es
precision highp float;
// Hidden/Internal-GUITexture (Internal-GUITexture) in the Metal stand-in's dialect: the sums of Internal-GUITexture.gles3.glsl, constants in blocks.
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    vec4 _MainTex_ST;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec4 in_COLOR;
layout(location = 2) in vec4 in_TEXCOORD0;
out lowp vec4 xlv_COLOR;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_COLOR = in_COLOR;
    xlv_TEXCOORD0 = in_TEXCOORD0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#pragma entry fragment xlatMtlMain
precision mediump float;
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
in lowp vec4 xlv_COLOR;
in highp vec2 xlv_TEXCOORD0;
out mediump vec4 _glesFragData0;
void main()
{
    _glesFragData0 = xlv_COLOR * texture(_MainTex, xlv_TEXCOORD0);
}

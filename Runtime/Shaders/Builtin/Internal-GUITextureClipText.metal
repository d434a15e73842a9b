#version 300 es
precision highp float;
// Hidden/Internal-GUITextureClipText (Internal-GUITextureClipText) in the Metal stand-in's dialect: the sums of Internal-GUITextureClipText.gles3.glsl, constants in blocks.
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    mat4 orvan_GUIClipTextureMatrix;
    vec4 _MainTex_ST;
    vec4 _Color;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec4 in_COLOR;
layout(location = 2) in vec4 in_TEXCOORD0;
out lowp vec4 xlv_COLOR;
out highp vec2 xlv_TEXCOORD0;
out highp vec2 xlv_TEXCOORD1;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_COLOR = in_COLOR * _Color;
    xlv_TEXCOORD0 = in_TEXCOORD0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_TEXCOORD1 = (orvan_GUIClipTextureMatrix * in_POSITION).xy;
}
#pragma entry fragment xlatMtlMain
precision mediump float;
uniform sampler2D ftexture_0;
uniform sampler2D ftexture_1;
#define _MainTex ftexture_0
#define _GUIClipTexture ftexture_1
in lowp vec4 xlv_COLOR;
in highp vec2 xlv_TEXCOORD0;
in highp vec2 xlv_TEXCOORD1;
out mediump vec4 _glesFragData0;
void main()
{
    mediump vec4 color = xlv_COLOR;
    color.a *= texture(_MainTex, xlv_TEXCOORD0).a * texture(_GUIClipTexture, xlv_TEXCOORD1).a;
    _glesFragData0 = color;
}

#version 300 es
precision highp float;
// UI/DefaultETC1 (UI-DefaultETC1) in the Metal stand-in's dialect: the sums of UI-DefaultETC1.gles3.glsl, constants in blocks.
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    vec4 _MainTex_ST;
    vec4 _Color;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec4 in_COLOR;
layout(location = 2) in vec4 in_TEXCOORD0;
out lowp vec4 xlv_COLOR;
out highp vec2 xlv_TEXCOORD0;
out highp vec4 xlv_TEXCOORD1;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_COLOR = in_COLOR * _Color;
    xlv_TEXCOORD0 = in_TEXCOORD0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_TEXCOORD1 = in_POSITION;
}
#pragma entry fragment xlatMtlMain
precision mediump float;
layout(std140) uniform fbuffer_0 {
    vec4 _TextureSampleAdd;
    float _UseClipRect;
    vec4 _ClipRect;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
uniform sampler2D ftexture_1;
#define _AlphaTex ftexture_1
in lowp vec4 xlv_COLOR;
in highp vec2 xlv_TEXCOORD0;
in highp vec4 xlv_TEXCOORD1;
out mediump vec4 _glesFragData0;
void main()
{
    mediump vec4 sampled = texture(_MainTex, xlv_TEXCOORD0);
    sampled.a = texture(_AlphaTex, xlv_TEXCOORD0).r;
    mediump vec4 color = (sampled + _TextureSampleAdd) * xlv_COLOR;
    if (_UseClipRect > 0.5)
    {
        highp vec2 inside = step(_ClipRect.xy, xlv_TEXCOORD1.xy) * step(xlv_TEXCOORD1.xy, _ClipRect.zw);
        color.a *= inside.x * inside.y;
    }
    _glesFragData0 = color;
}

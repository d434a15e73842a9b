#version 300 es
precision highp float;
// Skybox/6 Sided (Skybox-6Sided-Down) in the Metal stand-in's dialect: the sums of Skybox-6Sided-Down.gles3.glsl, constants in blocks.
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec4 in_TEXCOORD0;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_TEXCOORD0 = in_TEXCOORD0.xy;
}
#pragma entry fragment xlatMtlMain
precision mediump float;
layout(std140) uniform fbuffer_0 {
    vec4 _Tint;
};
uniform sampler2D ftexture_0;
#define _DownTex ftexture_0
in highp vec2 xlv_TEXCOORD0;
out mediump vec4 _glesFragData0;
void main()
{
    _glesFragData0 = texture(_DownTex, xlv_TEXCOORD0) * _Tint;
}

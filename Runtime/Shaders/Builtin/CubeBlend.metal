#version 300 es
precision highp float;
// Hidden/CubeBlend (CubeBlend) in the Metal stand-in's dialect: the sums of CubeBlend.gles3.glsl, constants in blocks.
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec4 in_TEXCOORD0;
out highp vec3 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_TEXCOORD0 = in_TEXCOORD0.xyz;
}
#pragma entry fragment xlatMtlMain
precision highp float;
layout(std140) uniform fbuffer_0 {
    float _Level;
    float _value;
};
uniform samplerCube ftexture_0;
#define _TexA ftexture_0
uniform samplerCube ftexture_1;
#define _TexB ftexture_1
in highp vec3 xlv_TEXCOORD0;
out mediump vec4 _glesFragData0;
void main()
{
    _glesFragData0 = mix(textureLod(_TexA, xlv_TEXCOORD0, _Level), textureLod(_TexB, xlv_TEXCOORD0, _Level), _value);
}

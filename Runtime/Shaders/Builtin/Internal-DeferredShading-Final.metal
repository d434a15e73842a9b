#version 300 es
precision highp float;
// Hidden/Internal-DeferredShading (Internal-DeferredShading-Final) in the Metal stand-in's dialect: the sums of Internal-DeferredShading-Final.gles3.glsl, constants in blocks.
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
precision highp float;
uniform highp sampler2D ftexture_0;
#define _LightBuffer ftexture_0
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    _glesFragData0 = vec4(-log2(max(texture(_LightBuffer, xlv_TEXCOORD0).rgb, vec3(1.0 / 65536.0))), 1.0);
}

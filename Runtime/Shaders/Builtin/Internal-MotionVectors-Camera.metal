#version 300 es
precision highp float;
// Hidden/Internal-MotionVectors (Internal-MotionVectors-Camera) in the Metal stand-in's dialect: the sums of Internal-MotionVectors-Camera.gles3.glsl, constants in blocks.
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
layout(std140) uniform fbuffer_0 {
    mat4 _NonJitteredInvVP;
    mat4 _PreviousVP;
};
uniform highp sampler2D ftexture_0;
#define _CameraDepthTexture ftexture_0
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    highp float depth = texture(_CameraDepthTexture, xlv_TEXCOORD0).r;
    highp vec4 ndc = vec4(xlv_TEXCOORD0 * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    highp vec4 world = _NonJitteredInvVP * ndc;
    world /= world.w;
    highp vec4 previous = _PreviousVP * world;
    vec2 motion = (ndc.xy - previous.xy / previous.w) * 0.5;
    _glesFragData0 = vec4(motion, 0.0, 1.0);
}

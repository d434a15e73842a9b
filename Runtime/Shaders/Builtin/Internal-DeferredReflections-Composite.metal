#version 300 es
precision highp float;
// Hidden/Internal-DeferredReflections (Internal-DeferredReflections-Composite) in the Metal stand-in's dialect: the sums of Internal-DeferredReflections-Composite.gles3.glsl, constants in blocks.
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
#define _CameraReflectionsTexture ftexture_0
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    // 2^-x for an LDR lighting target (multiplied), the colour itself for HDR (added).
    vec3 r = texture(_CameraReflectionsTexture, xlv_TEXCOORD0).rgb;
    _glesFragData0 = vec4(exp2(-r), 1.0);
}

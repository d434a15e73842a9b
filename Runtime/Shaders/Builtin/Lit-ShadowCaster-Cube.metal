#version 300 es
precision highp float;
// Orvan/Lit (Lit-ShadowCaster-Cube) in the Metal stand-in's dialect: the sums of Lit-ShadowCaster-Cube.gles3.glsl, constants in blocks.
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 orvan_ObjectToWorld;
    mat4 orvan_MatrixVP;
    vec4 _LightPositionRange;
};
layout(location = 0) in vec4 in_POSITION;
out highp vec3 xlv_TOLIGHT;
void main()
{
    highp vec4 world = orvan_ObjectToWorld * in_POSITION;
    xlv_TOLIGHT = world.xyz - _LightPositionRange.xyz;
    gl_Position = orvan_MatrixVP * world;
}
#pragma entry fragment xlatMtlMain
precision highp float;
// Named: both stages' blocks hold _LightPositionRange, and GL links one program of the two.
layout(std140) uniform fbuffer_0 {
    vec4 _LightPositionRange;
    vec4 orvan_LightShadowBias;
} fragmentConstants;
#define _LightPositionRange fragmentConstants._LightPositionRange
#define orvan_LightShadowBias fragmentConstants.orvan_LightShadowBias
in highp vec3 xlv_TOLIGHT;
out highp vec4 _glesFragData0;
// A value in [0, 1) spread over four 8-bit channels.
vec4 EncodeFloatRGBA(float v)
{
    vec4 enc = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * v);
    enc -= enc.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
    return enc;
}
void main()
{
    // The distance to the light as a fraction of its range, pushed away by the bias (world units).
    float d = (length(xlv_TOLIGHT) + orvan_LightShadowBias.x) * _LightPositionRange.w;
    _glesFragData0 = EncodeFloatRGBA(clamp(d, 0.0, 0.999));
}

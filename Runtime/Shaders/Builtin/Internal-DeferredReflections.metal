#version 300 es
precision highp float;
// Hidden/Internal-DeferredReflections (Internal-DeferredReflections) in the Metal stand-in's dialect: the sums of Internal-DeferredReflections.gles3.glsl, constants in blocks.
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
};
layout(location = 0) in vec4 in_POSITION;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
}
#pragma entry fragment xlatMtlMain
precision highp float;
layout(std140) uniform fbuffer_0 {
    vec4 orvan_SpecCube0_HDR;
};
out highp vec4 _glesFragData0;
void main()
{
    // Surfaces of this engine's lit shader are not glossy: a source adds no reflection.
    _glesFragData0 = vec4(0.0, 0.0, 0.0, 1.0);
}

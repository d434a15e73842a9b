#version 300 es
precision highp float;
// Hidden/Internal-MotionVectors (Internal-MotionVectors-Object) in the Metal stand-in's dialect: the sums of Internal-MotionVectors-Object.gles3.glsl, constants in blocks.
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    mat4 orvan_ObjectToWorld;
    mat4 _PreviousM;
    mat4 _PreviousVP;
    mat4 _NonJitteredVP;
};
layout(location = 0) in vec4 in_POSITION;
out highp vec4 xlv_CURRENT;
out highp vec4 xlv_PREVIOUS;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_CURRENT = _NonJitteredVP * (orvan_ObjectToWorld * in_POSITION);
    xlv_PREVIOUS = _PreviousVP * (_PreviousM * in_POSITION);
}
#pragma entry fragment xlatMtlMain
precision highp float;
in highp vec4 xlv_CURRENT;
in highp vec4 xlv_PREVIOUS;
out highp vec4 _glesFragData0;
void main()
{
    vec2 motion = (xlv_CURRENT.xy / xlv_CURRENT.w - xlv_PREVIOUS.xy / xlv_PREVIOUS.w) * 0.5;
    _glesFragData0 = vec4(motion, 0.0, 1.0);
}

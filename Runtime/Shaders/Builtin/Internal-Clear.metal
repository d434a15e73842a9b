#version 300 es
precision highp float;
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec4 in_COLOR;
out vec4 xlv_COLOR;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_COLOR = in_COLOR;
}
#pragma entry fragment xlatMtlMain
in vec4 xlv_COLOR;
out vec4 frag_data;
void main()
{
    frag_data = xlv_COLOR;
}

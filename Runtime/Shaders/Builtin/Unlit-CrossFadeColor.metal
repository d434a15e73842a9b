#version 300 es
precision highp float;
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
layout(std140) uniform fbuffer_0 {
    vec4 _Color;
    vec4 orvan_LODFade;
};
out vec4 frag_data;
void main()
{
    float share = orvan_LODFade.x > 0.0 ? orvan_LODFade.x : 1.0;
    frag_data = vec4(_Color.rgb * share, _Color.a);
}

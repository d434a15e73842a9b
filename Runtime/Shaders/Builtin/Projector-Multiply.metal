#version 300 es
precision highp float;
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    mat4 orvan_Projector;
    mat4 orvan_ProjectorClip;
};
layout(location = 0) in vec4 in_POSITION;
out vec4 xlv_TEXCOORD0;
out float xlv_TEXCOORD1;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_TEXCOORD0 = orvan_Projector * in_POSITION;
    xlv_TEXCOORD1 = (orvan_ProjectorClip * in_POSITION).x;
}
#pragma entry fragment xlatMtlMain
layout(std140) uniform fbuffer_0 {
    vec4 _Color;
};
uniform sampler2D ftexture_0;
#define _ShadowTex ftexture_0
in vec4 xlv_TEXCOORD0;
in float xlv_TEXCOORD1;
out vec4 frag_data;
void main()
{
    vec2 uv = xlv_TEXCOORD0.xy / xlv_TEXCOORD0.w;
    bool inside = xlv_TEXCOORD0.w > 0.0 && uv.x >= 0.0 && uv.x <= 1.0 && uv.y >= 0.0 && uv.y <= 1.0 && xlv_TEXCOORD1 >= 0.0 && xlv_TEXCOORD1 <= 1.0;
    frag_data = inside ? texture(_ShadowTex, uv) * _Color : vec4(1.0);
}

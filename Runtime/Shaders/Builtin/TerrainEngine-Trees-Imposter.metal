#version 300 es
precision highp float;
// The terrain's trees in the Metal stand-in's dialect: the TREE_IMPOSTER variant of TerrainEngine-Trees.gles3.glsl.
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    mat4 glstate_matrix_modelview0;
};
layout(location = 0) in vec4 in_POSITION;
out vec2 xlv_TEXCOORD0;
out vec4 xlv_COLOR;
out vec3 xlv_NORMAL;
out float xlv_FOGDEPTH;

void main()
{
    vec4 pos = in_POSITION;
    xlv_TEXCOORD0 = vec2(0.0);
    xlv_COLOR = vec4(1.0);
    xlv_NORMAL = vec3(0.0, 1.0, 0.0);
    gl_Position = glstate_matrix_mvp * pos;
    xlv_FOGDEPTH = -(glstate_matrix_modelview0 * pos).z;
}
#pragma entry fragment xlatMtlMain
layout(std140) uniform fbuffer_0 {
    vec4 _Color;
    vec4 _TreeInstanceColor;
    vec4 _WorldSpaceLightPos0;
    vec4 _LightColor0;
    vec4 orvan_FogStart;
    vec4 orvan_FogEnd;
    vec4 orvan_FogColor;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
in vec2 xlv_TEXCOORD0;
in vec4 xlv_COLOR;
in vec3 xlv_NORMAL;
in float xlv_FOGDEPTH;
out vec4 frag_data;
void main()
{
    frag_data = vec4(_Color.rgb, 1.0);
}

#version 300 es
precision highp float;
// The terrain's trees in the Metal stand-in's dialect: the TREE_MESH variant of TerrainEngine-Trees.gles3.glsl.
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    mat4 glstate_matrix_modelview0;
    mat4 _TerrainEngineBendTree;
    vec4 _TreeInstanceScale;
    vec4 _SquashPlaneNormal;
    float _SquashAmount;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec3 in_NORMAL;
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
    pos.xyz *= _TreeInstanceScale.xyz;
    pos = _TerrainEngineBendTree * pos;
    // Flattened onto the plane through the tree facing the camera as the fade goes.
    float d = dot(_SquashPlaneNormal.xyz, pos.xyz) + _SquashPlaneNormal.w;
    vec3 flattened = pos.xyz - d * _SquashPlaneNormal.xyz;
    pos.xyz = mix(flattened, pos.xyz, _SquashAmount);
    xlv_NORMAL = (_TerrainEngineBendTree * vec4(in_NORMAL, 0.0)).xyz;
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
    vec3 n = normalize(xlv_NORMAL);
    float ndotl = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    vec3 lit = _Color.rgb * _TreeInstanceColor.rgb * (0.5 + 0.5 * ndotl * _LightColor0.rgb);
    float range = orvan_FogEnd.x - orvan_FogStart.x;
    float fog = range > 0.0 ? clamp((orvan_FogEnd.x - xlv_FOGDEPTH) / range, 0.0, 1.0) : 1.0;
    frag_data = vec4(mix(orvan_FogColor.rgb, lit, fog), 1.0);
}

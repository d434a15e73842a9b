#version 300 es
precision highp float;
// Hidden/GIDebug/UV1sAsPositions (GIDebug-UV1sAsPositions) in the Metal stand-in's dialect: the sums of GIDebug-UV1sAsPositions.gles3.glsl, constants in blocks.
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    vec4 orvan_LightmapST;
    vec4 orvan_DynamicLightmapST;
    float _StaticUV1;
};
layout(location = 0) in vec4 in_TEXCOORD0;
layout(location = 1) in vec4 in_TEXCOORD1;
void main()
{
    vec2 uv = _StaticUV1 > 0.5 ? in_TEXCOORD0.xy * orvan_LightmapST.xy + orvan_LightmapST.zw
                               : in_TEXCOORD1.xy * orvan_DynamicLightmapST.xy + orvan_DynamicLightmapST.zw;
    gl_Position = glstate_matrix_mvp * vec4(uv, 0.0, 1.0);
}
#pragma entry fragment xlatMtlMain
precision mediump float;
layout(std140) uniform fbuffer_0 {
    vec4 _Color;
};
out mediump vec4 _glesFragData0;
void main()
{
    _glesFragData0 = _Color;
}

#version 300 es
precision highp float;
// Orvan/RealtimeGI (Lit-RealtimeGI-Meta) in the Metal stand-in's dialect: the sums of Lit-RealtimeGI-Meta.gles3.glsl, constants in blocks.
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    vec4 orvan_DynamicLightmapST;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec4 in_TEXCOORD1;
void main()
{
    // Placed by the lightmap layout, not by the object's position.
    vec2 uv = in_TEXCOORD1.xy * orvan_DynamicLightmapST.xy + orvan_DynamicLightmapST.zw;
    gl_Position = glstate_matrix_mvp * vec4(uv, 0.0, 1.0);
}
#pragma entry fragment xlatMtlMain
precision mediump float;
layout(std140) uniform fbuffer_0 {
    vec4 orvan_MetaFragmentControl;
    vec4 _Color;
    vec4 _EmissionColor;
};
out mediump vec4 _glesFragData0;
void main()
{
    // x: albedo, y: emission; alpha marks a covered texel.
    vec3 c = orvan_MetaFragmentControl.x > 0.5 ? _Color.rgb : vec3(0.0);
    if (orvan_MetaFragmentControl.y > 0.5)
        c = _EmissionColor.rgb;
    _glesFragData0 = vec4(c, 1.0);
}

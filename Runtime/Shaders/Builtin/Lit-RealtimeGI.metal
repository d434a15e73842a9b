#version 300 es
precision highp float;
// Orvan/RealtimeGI (Lit-RealtimeGI) in the Metal stand-in's dialect: the sums of Lit-RealtimeGI.gles3.glsl, constants in blocks.
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    vec4 orvan_DynamicLightmapST;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec4 in_TEXCOORD1;
out highp vec2 xlv_TEXCOORD1;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_TEXCOORD1 = in_TEXCOORD1.xy * orvan_DynamicLightmapST.xy + orvan_DynamicLightmapST.zw;
}
#pragma entry fragment xlatMtlMain
precision highp float;
uniform sampler2D ftexture_0;
#define orvan_DynamicLightmap ftexture_0
in highp vec2 xlv_TEXCOORD1;
out mediump vec4 _glesFragData0;
void main()
{
    // One texel, unfiltered: filtering RGBM texels mixes their ranges. The GI kit's RGBM
    // is colour times alpha times its range of 5.
    ivec2 size = textureSize(orvan_DynamicLightmap, 0);
    ivec2 at = clamp(ivec2(floor(xlv_TEXCOORD1 * vec2(size))), ivec2(0), size - 1);
    vec4 t = texelFetch(orvan_DynamicLightmap, at, 0);
    _glesFragData0 = vec4(min(t.rgb * (t.a * 5.0), vec3(1.0)), 1.0);
}

#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 orvan_DynamicLightmapST;
out highp vec2 xlv_TEXCOORD1;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD1 = _glesMultiTexCoord1.xy * orvan_DynamicLightmapST.xy + orvan_DynamicLightmapST.zw;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D orvan_DynamicLightmap;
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
#endif

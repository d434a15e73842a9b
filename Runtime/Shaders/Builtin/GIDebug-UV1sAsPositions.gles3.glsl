#version 300 es
#ifdef VERTEX
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 orvan_LightmapST;
uniform highp vec4 orvan_DynamicLightmapST;
uniform mediump float _StaticUV1;
void main()
{
    vec2 uv = _StaticUV1 > 0.5 ? _glesMultiTexCoord0.xy * orvan_LightmapST.xy + orvan_LightmapST.zw
                               : _glesMultiTexCoord1.xy * orvan_DynamicLightmapST.xy + orvan_DynamicLightmapST.zw;
    gl_Position = glstate_matrix_mvp * vec4(uv, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform lowp vec4 _Color;
out mediump vec4 _glesFragData0;
void main()
{
    _glesFragData0 = _Color;
}
#endif

#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 orvan_DynamicLightmapST;
void main()
{
    // Placed by the lightmap layout, not by the object's position.
    vec2 uv = _glesMultiTexCoord1.xy * orvan_DynamicLightmapST.xy + orvan_DynamicLightmapST.zw;
    gl_Position = glstate_matrix_mvp * vec4(uv, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform mediump vec4 orvan_MetaFragmentControl;
uniform lowp vec4 _Color;
uniform lowp vec4 _EmissionColor;
out mediump vec4 _glesFragData0;
void main()
{
    // x: albedo, y: emission; alpha marks a covered texel.
    vec3 c = orvan_MetaFragmentControl.x > 0.5 ? _Color.rgb : vec3(0.0);
    if (orvan_MetaFragmentControl.y > 0.5)
        c = _EmissionColor.rgb;
    _glesFragData0 = vec4(c, 1.0);
}
#endif

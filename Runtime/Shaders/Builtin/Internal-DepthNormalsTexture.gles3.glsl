#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 _ProjectionParams;
out highp vec4 xlv_NORMALDEPTH;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_NORMALDEPTH.xyz = (glstate_matrix_invtrans_modelview0 * vec4(_glesNormal, 0.0)).xyz;
    // Linear depth as a fraction of the far plane.
    xlv_NORMALDEPTH.w = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
}
#endif
#ifdef FRAGMENT
precision highp float;
in highp vec4 xlv_NORMALDEPTH;
out highp vec4 _glesFragData0;
void main()
{
    vec3 n = normalize(xlv_NORMALDEPTH.xyz);
    const float scale = 1.7777;
    vec2 enc = n.xy / (n.z + 1.0) / scale * 0.5 + 0.5;
    vec2 depth = fract(vec2(1.0, 255.0) * clamp(xlv_NORMALDEPTH.w, 0.0, 0.999999));
    depth.x -= depth.y / 255.0;
    _glesFragData0 = vec4(enc, depth);
}
#endif

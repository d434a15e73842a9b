#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 orvan_WorldToObject;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
out highp float xlv_FOGDEPTH;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // Row vector times the inverse: the inverse transpose, right under non-uniform scale.
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * orvan_WorldToObject).xyz;
    xlv_FOGDEPTH = -(glstate_matrix_modelview0 * _glesVertex).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 orvan_SHAr;
uniform highp vec4 orvan_SHAg;
uniform highp vec4 orvan_SHAb;
uniform highp vec4 orvan_SHBr;
uniform highp vec4 orvan_SHBg;
uniform highp vec4 orvan_SHBb;
uniform highp vec4 orvan_SHC;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp float xlv_FOGDEPTH;
layout(location = 0) out highp vec4 _glesFragData0;
layout(location = 1) out highp vec4 _glesFragData1;
layout(location = 2) out highp vec4 _glesFragData2;
layout(location = 3) out highp vec4 _glesFragData3;
vec3 ShadeSH9(vec3 n)
{
    vec4 n4 = vec4(n, 1.0);
    vec3 x1 = vec3(dot(orvan_SHAr, n4), dot(orvan_SHAg, n4), dot(orvan_SHAb, n4));
    vec4 vB = n.xyzz * n.yzzx;
    vec3 x2 = vec3(dot(orvan_SHBr, vB), dot(orvan_SHBg, vB), dot(orvan_SHBb, vB));
    return x1 + x2 + orvan_SHC.rgb * (n.x * n.x - n.y * n.y);
}
void main()
{
    vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    vec3 n = normalize(xlv_NORMAL);
    _glesFragData0 = vec4(albedo.rgb, 1.0);
    _glesFragData1 = vec4(0.0);
    _glesFragData2 = vec4(n * 0.5 + 0.5, 1.0);
    // An HDR lighting target starts with the ambient term itself; the lights add to it.
    _glesFragData3 = vec4(albedo.rgb * ShadeSH9(n), 1.0);
}
#endif

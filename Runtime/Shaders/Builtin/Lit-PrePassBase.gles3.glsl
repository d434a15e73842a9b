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
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp float xlv_FOGDEPTH;
out highp vec4 _glesFragData0;
void main()
{
    // World normal in rgb; a Lambert surface has no specular power.
    _glesFragData0 = vec4(normalize(xlv_NORMAL) * 0.5 + 0.5, 0.0);
}
#endif

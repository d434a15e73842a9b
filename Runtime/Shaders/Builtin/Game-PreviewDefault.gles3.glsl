#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 orvan_WorldToObject;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // Row vector times the inverse: the inverse transpose, right under non-uniform scale.
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * orvan_WorldToObject).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _PreviewShadow;
uniform highp vec4 _PreviewLight;
uniform highp vec4 _PreviewLightDirection;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
out mediump vec4 _glesFragData0;
void main()
{
    vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    vec3 n = normalize(xlv_NORMAL);
    vec3 l = _PreviewLightDirection.xyz;
    float len = length(l);
    float ndotl = len > 0.0 ? max(0.0, dot(n, l / len)) : 0.0;
    _glesFragData0 = vec4(albedo.rgb * (_PreviewShadow.rgb + ndotl * _PreviewLight.rgb), albedo.a);
}
#endif

#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 orvan_ObjectToWorld;
uniform highp mat4 orvan_WorldToObject;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLDPOS;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * orvan_WorldToObject).xyz;
    xlv_WORLDPOS = (orvan_ObjectToWorld * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLDPOS;
out highp vec4 _glesFragData0;
void main()
{
    vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    // w is 0 for a directional light (xyz the direction to it), 1 for a positioned one.
    vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - xlv_WORLDPOS * _WorldSpaceLightPos0.w);
    float ndotl = max(0.0, dot(normalize(xlv_NORMAL), toLight));
    _glesFragData0 = vec4(albedo.rgb * ndotl * _LightColor0.rgb, 0.0);
}
#endif

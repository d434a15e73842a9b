#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 orvan_WorldToObject;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * orvan_WorldToObject).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
uniform highp vec4 orvan_AmbientSky;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
void main()
{
    vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    float ndotl = max(0.0, dot(normalize(xlv_NORMAL), _WorldSpaceLightPos0.xyz));
    gl_FragColor = vec4(albedo.rgb * (orvan_AmbientSky.rgb + ndotl * _LightColor0.rgb), albedo.a);
}
#endif

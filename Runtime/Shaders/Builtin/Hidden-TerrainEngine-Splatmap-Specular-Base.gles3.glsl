#version 300 es
// A far terrain patch: the pre-blended base map (gloss in its alpha) lit as the splat passes light
// it, with the specular kind's highlight.
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 orvan_WorldToObject;
uniform highp mat4 orvan_ObjectToWorld;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLDPOS;
out highp float xlv_FOGDEPTH;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * orvan_WorldToObject).xyz;
    xlv_WORLDPOS = (orvan_ObjectToWorld * _glesVertex).xyz;
    xlv_FOGDEPTH = -(glstate_matrix_modelview0 * _glesVertex).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform highp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
uniform highp vec4 orvan_SHAr;
uniform highp vec4 orvan_SHAg;
uniform highp vec4 orvan_SHAb;
uniform highp vec4 orvan_SHBr;
uniform highp vec4 orvan_SHBg;
uniform highp vec4 orvan_SHBb;
uniform highp vec4 orvan_SHC;
uniform highp vec4 orvan_FogStart;
uniform highp vec4 orvan_FogEnd;
uniform highp vec4 orvan_FogColor;
uniform highp vec4 _WorldSpaceCameraPos;
uniform highp vec4 _SpecColor;
uniform highp float _Shininess;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLDPOS;
in highp float xlv_FOGDEPTH;
out highp vec4 _glesFragData0;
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
    vec4 base = texture(_MainTex, xlv_TEXCOORD0);
    vec3 albedo = base.rgb * _Color.rgb;
    vec3 n = normalize(xlv_NORMAL);
    float range = orvan_FogEnd.x - orvan_FogStart.x;
    float fog = range > 0.0 ? clamp((orvan_FogEnd.x - xlv_FOGDEPTH) / range, 0.0, 1.0) : 1.0;
    float ndotl = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    vec3 h = normalize(_WorldSpaceLightPos0.xyz + normalize(_WorldSpaceCameraPos.xyz - xlv_WORLDPOS));
    float highlight = pow(max(0.0, dot(n, h)), max(_Shininess, 0.001) * 128.0) * base.a;
    vec3 lit = albedo * (ShadeSH9(n) + ndotl * _LightColor0.rgb) + _SpecColor.rgb * highlight * ndotl * _LightColor0.rgb;
    _glesFragData0 = vec4(mix(orvan_FogColor.rgb, lit, fog), 1.0);
}
#endif

#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 orvan_WorldToObject;
uniform highp vec4 _Control_ST;
uniform highp vec4 _Splat0_ST;
uniform highp vec4 _Splat1_ST;
uniform highp vec4 _Splat2_ST;
uniform highp vec4 _Splat3_ST;
out highp vec2 xlv_TEXCOORD0;
out highp vec4 xlv_TEXCOORD1;
out highp vec4 xlv_TEXCOORD2;
out highp vec3 xlv_NORMAL;
out highp float xlv_FOGDEPTH;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // The patch's uv spans the whole terrain: the control map as is, the layers tiled.
    vec2 uv = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD0 = uv * _Control_ST.xy + _Control_ST.zw;
    xlv_TEXCOORD1 = vec4(uv * _Splat0_ST.xy + _Splat0_ST.zw, uv * _Splat1_ST.xy + _Splat1_ST.zw);
    xlv_TEXCOORD2 = vec4(uv * _Splat2_ST.xy + _Splat2_ST.zw, uv * _Splat3_ST.xy + _Splat3_ST.zw);
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * orvan_WorldToObject).xyz;
    xlv_FOGDEPTH = -(glstate_matrix_modelview0 * _glesVertex).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _Control;
uniform sampler2D _Splat0;
uniform sampler2D _Splat1;
uniform sampler2D _Splat2;
uniform sampler2D _Splat3;
uniform lowp vec4 _Color;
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
in highp vec2 xlv_TEXCOORD0;
in highp vec4 xlv_TEXCOORD1;
in highp vec4 xlv_TEXCOORD2;
in highp vec3 xlv_NORMAL;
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
    vec4 control = texture(_Control, xlv_TEXCOORD0);
    vec3 albedo = control.r * texture(_Splat0, xlv_TEXCOORD1.xy).rgb + control.g * texture(_Splat1, xlv_TEXCOORD1.zw).rgb +
                  control.b * texture(_Splat2, xlv_TEXCOORD2.xy).rgb + control.a * texture(_Splat3, xlv_TEXCOORD2.zw).rgb;
    albedo *= _Color.rgb;
    vec3 n = normalize(xlv_NORMAL);
    float range = orvan_FogEnd.x - orvan_FogStart.x;
    float fog = range > 0.0 ? clamp((orvan_FogEnd.x - xlv_FOGDEPTH) / range, 0.0, 1.0) : 1.0;
    float ndotl = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    vec3 lit = albedo * (ShadeSH9(n) + ndotl * _LightColor0.rgb);
    _glesFragData0 = vec4(mix(orvan_FogColor.rgb, lit, fog), 1.0);
}
#endif

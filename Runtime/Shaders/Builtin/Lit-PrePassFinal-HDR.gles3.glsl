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
out highp vec4 xlv_SCREEN;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // Row vector times the inverse: the inverse transpose, right under non-uniform scale.
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * orvan_WorldToObject).xyz;
    xlv_FOGDEPTH = -(glstate_matrix_modelview0 * _glesVertex).z;
    // The light buffer by clip position: the camera target may store its rows the other way up.
    xlv_SCREEN = gl_Position;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp sampler2D _LightBuffer;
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
float LinearFogFactor(float depth)
{
    float range = orvan_FogEnd.x - orvan_FogStart.x;
    return range > 0.0 ? clamp((orvan_FogEnd.x - depth) / range, 0.0, 1.0) : 1.0;
}
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp float xlv_FOGDEPTH;
in highp vec4 xlv_SCREEN;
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
    vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    vec3 n = normalize(xlv_NORMAL);
    // An HDR light buffer holds the light itself.
    vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5;
    vec3 light = texture(_LightBuffer, uv).rgb;
    vec3 lit = albedo.rgb * (ShadeSH9(n) + light);
    _glesFragData0 = vec4(mix(orvan_FogColor.rgb, lit, LinearFogFactor(xlv_FOGDEPTH)), albedo.a);
}
#endif

#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp float _RangeScale;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _Curve;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec4 c = texture(_MainTex, uv);
    vec3 x = clamp(c.rgb * _RangeScale, 0.0, 1.0);
    result = vec4(texture(_Curve, vec2(x.r, 0.5)).r, texture(_Curve, vec2(x.g, 0.5)).r, texture(_Curve, vec2(x.b, 0.5)).r, c.a);
    _glesFragData0 = result;
}
#endif

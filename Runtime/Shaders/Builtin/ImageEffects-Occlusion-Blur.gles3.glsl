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
uniform highp vec4 _FarCorner;
uniform highp vec4 _NoiseScale;
uniform highp vec4 _Params;
uniform highp vec4 _TexelOffsetScale;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _SSAO;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec2 o = _TexelOffsetScale.xy;
    result = (texture(_SSAO, uv - 2.0 * o) + 4.0 * texture(_SSAO, uv - o) + 6.0 * texture(_SSAO, uv) + 4.0 * texture(_SSAO, uv + o) + texture(_SSAO, uv + 2.0 * o)) * (1.0 / 16.0);
    _glesFragData0 = result;
}
#endif

#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
in vec4 _glesMultiTexCoord2;
in vec4 _glesMultiTexCoord3;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
out highp vec2 xlv_TEXCOORD1;
out highp vec2 xlv_TEXCOORD2;
out highp vec2 xlv_TEXCOORD3;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_TEXCOORD1 = _glesMultiTexCoord1.xy;
    xlv_TEXCOORD2 = _glesMultiTexCoord2.xy;
    xlv_TEXCOORD3 = _glesMultiTexCoord3.xy;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _MainTex;
in highp vec2 xlv_TEXCOORD0;
in highp vec2 xlv_TEXCOORD1;
in highp vec2 xlv_TEXCOORD2;
in highp vec2 xlv_TEXCOORD3;
out highp vec4 _glesFragData0;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec2 uv1 = xlv_TEXCOORD1;
    vec2 uv2 = xlv_TEXCOORD2;
    vec2 uv3 = xlv_TEXCOORD3;
    vec4 result;
    result = 0.25 * (texture(_MainTex, uv) + texture(_MainTex, uv1) + texture(_MainTex, uv2) + texture(_MainTex, uv3));
    _glesFragData0 = result;
}
#endif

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
uniform highp vec4 _ProjInfo;
uniform highp vec4 _ZBufferParams;
uniform highp float _Radius;
uniform highp float _Radius2;
uniform highp float _Intensity;
uniform highp float _BlurFilterDistance;
uniform highp vec4 _Axis;
uniform highp sampler2D _MainTex;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec2 t = _Axis.xy * _BlurFilterDistance / vec2(textureSize(_MainTex, 0));
    result = (texture(_MainTex, uv - 2.0 * t) + 4.0 * texture(_MainTex, uv - t) + 6.0 * texture(_MainTex, uv)
              + 4.0 * texture(_MainTex, uv + t) + texture(_MainTex, uv + 2.0 * t)) * (1.0 / 16.0);
    _glesFragData0 = result;
}
#endif

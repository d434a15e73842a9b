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
uniform highp float _Intensity;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _HrDepthTex;
uniform highp sampler2D _LrDepthTex;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec4 c = texture(_MainTex, uv);
    float crease = max(texture(_HrDepthTex, uv).r - texture(_LrDepthTex, uv).r, 0.0) * _Intensity * 8.0;
    result = vec4(c.rgb * (1.0 - clamp(crease, 0.0, 1.0)), c.a);
    _glesFragData0 = result;
}
#endif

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
uniform highp vec4 _Threshold;
uniform highp vec4 _TintColor;
uniform highp float _Saturation;
uniform highp sampler2D _MainTex;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec4 c = max(texture(_MainTex, uv) - _Threshold.x, vec4(0.0)) * _Threshold.y;
    float l = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
    result = vec4(mix(vec3(l), c.rgb, _Saturation), c.a) * _TintColor;
    _glesFragData0 = result;
}
#endif

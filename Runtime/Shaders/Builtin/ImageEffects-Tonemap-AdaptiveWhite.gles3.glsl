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
uniform highp vec4 _HdrParams;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _SmallTex;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec4 c = texture(_MainTex, uv);
    vec2 adapted = texture(_SmallTex, vec2(0.5)).rg;
    float avg = exp(adapted.r);
    float white = max(adapted.g * _HdrParams.x / (0.001 + avg), 0.001);
    float l = dot(c.rgb, vec3(0.2125, 0.7154, 0.0721));
    float s = l * _HdrParams.x / (0.001 + avg);
    float mapped = s * (1.0 + s / (white * white)) / (1.0 + s);
    result = vec4(c.rgb * (mapped / max(l, 1e-5)), c.a);
    _glesFragData0 = result;
}
#endif

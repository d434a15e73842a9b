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
uniform highp sampler2D _MainTex;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec2 texel = 1.0 / vec2(textureSize(_MainTex, 0));
    vec4 a = texture(_MainTex, uv + texel * vec2(-0.5, -0.5));
    vec4 b = texture(_MainTex, uv + texel * vec2(0.5, -0.5));
    vec4 c = texture(_MainTex, uv + texel * vec2(-0.5, 0.5));
    vec4 d = texture(_MainTex, uv + texel * vec2(0.5, 0.5));
    result = vec4((a.r + b.r + c.r + d.r) * 0.25, max(max(a.g, b.g), max(c.g, d.g)), 0.0, 1.0);
    _glesFragData0 = result;
}
#endif

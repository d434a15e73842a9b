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
uniform highp float _Saturation;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _RgbTex;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec4 c = texture(_MainTex, uv);
    vec3 x = clamp(c.rgb, 0.0, 1.0) * (255.0 / 256.0) + 0.5 / 256.0;
    vec3 o = vec3(texture(_RgbTex, vec2(x.r, 0.125)).r, texture(_RgbTex, vec2(x.g, 0.375)).r, texture(_RgbTex, vec2(x.b, 0.625)).r);
    float l = dot(o, vec3(0.22, 0.707, 0.071));
    result = vec4(mix(vec3(l), o, _Saturation), c.a);
    _glesFragData0 = result;
}
#endif

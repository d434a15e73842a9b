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
uniform highp float _RampOffset;
uniform highp float _UseRamp;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _RampTex;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec4 c = texture(_MainTex, uv);
    float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    vec3 ramp = texture(_RampTex, vec2(clamp(l + _RampOffset, 0.0, 1.0), 0.5)).rgb;
    result = vec4(mix(vec3(l), ramp, _UseRamp), c.a);
    _glesFragData0 = result;
}
#endif

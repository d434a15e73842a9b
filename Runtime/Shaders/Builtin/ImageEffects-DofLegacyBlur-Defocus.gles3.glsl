#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp vec4 _Offsets;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _TapLow;
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapHigh;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
// Seven taps along _Offsets.xy (texture units), weights 1 6 15 20 15 6 1.
vec4 Line(vec2 uv, bool weighted)
{
    float w[7] = float[7](1.0, 6.0, 15.0, 20.0, 15.0, 6.0, 1.0);
    vec4 c = texture(_MainTex, uv);
    vec3 sum = vec3(0.0);
    float total = 0.0;
    float amount = 0.0;
    for (int i = 0; i < 7; ++i)
    {
        vec4 s = texture(_MainTex, uv + _Offsets.xy * float(i - 3));
        float k = w[i] * (weighted && i != 3 ? s.a : 1.0);
        sum += s.rgb * k;
        total += k;
        amount = max(amount, s.a);
    }
    return vec4(sum / total, weighted ? c.a : amount);
}
void main()
{
    vec2 uv = xlv_TEXCOORD0;

    vec4 m = texture(_TapMedium, uv);
    _glesFragData0 = vec4(mix(m.rgb, texture(_TapLow, uv).rgb, m.a), m.a);
}
#endif
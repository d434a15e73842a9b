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
uniform highp vec4 _VelocityTexel;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _VelTex;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
float TapOffset(int i, float jitter)
{
    return (float(i) + 0.5) / 10.0 - 0.5 + jitter / 10.0;
}
vec2 LimitLength(vec2 v, float limit)
{
    float l = length(v);
    return l > limit ? v * (limit / l) : v;
}

vec4 MeanAlong(vec2 uv, vec2 along, vec2 texel)
{
    vec4 c = texture(_MainTex, uv);
    if (length(along) < 0.5) return c;
    vec3 sum = c.rgb;
    for (int i = 0; i < 10; ++i)
        sum += texture(_MainTex, uv + along * TapOffset(i, 0.0) * texel).rgb;
    return vec4(sum / 11.0, c.a);
}
void main()
{
    vec2 uv = xlv_TEXCOORD0;

    _glesFragData0 = MeanAlong(uv, texture(_VelTex, uv).xy, _VelocityTexel.xy);
}
#endif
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
uniform highp mat4 _ToPrevViewProjCombined;
uniform highp vec4 _VelocityTexel;
uniform highp float _MaxVelocity;
uniform highp float _MinVelocity;
uniform highp float _VelocityScale;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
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
void main()
{
    vec2 uv = xlv_TEXCOORD0;

    float d = texture(_CameraDepthTexture, uv).r;
    vec4 previous = _ToPrevViewProjCombined * vec4(uv * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
    vec2 before = previous.xy / previous.w * 0.5 + 0.5;
    vec2 v = LimitLength((uv - before) * _VelocityTexel.zw * _VelocityScale, _MaxVelocity);
    _glesFragData0 = vec4(length(v) < _MinVelocity ? vec2(0.0) : v, 0.0, 1.0);
}
#endif
#version 300 es
precision highp float;
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec4 in_TEXCOORD0;
out vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_TEXCOORD0 = in_TEXCOORD0.xy;
}
#pragma entry fragment xlatMtlMain
layout(std140) uniform fbuffer_0 {
    mat4 _ToPrevViewProjCombined;
    vec4 _VelocityTexel;
    float _MaxVelocity;
    float _MinVelocity;
    float _VelocityScale;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
uniform sampler2D ftexture_1;
#define _CameraDepthTexture ftexture_1
in vec2 xlv_TEXCOORD0;
out vec4 frag_data;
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
    frag_data = vec4(length(v) < _MinVelocity ? vec2(0.0) : v, 0.0, 1.0);
}
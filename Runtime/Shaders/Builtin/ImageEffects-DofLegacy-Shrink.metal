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
    vec4 _CurveParams;
    vec4 _ZBufferParams;
    vec4 _InvRenderTargetSize;
    vec4 _Threshhold;
    float _ForegroundBlurExtrude;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
uniform sampler2D ftexture_1;
#define _CameraDepthTexture ftexture_1
uniform sampler2D ftexture_2;
#define _TapLowBackground ftexture_2
uniform sampler2D ftexture_3;
#define _TapLowForeground ftexture_3
uniform sampler2D ftexture_4;
#define _TapMedium ftexture_4
in vec2 xlv_TEXCOORD0;
out vec4 frag_data;
float Linear01(float d)
{
    return 1.0 / (_ZBufferParams.x * d + _ZBufferParams.y);
}
float FarAmount(float z)
{
    return clamp((z - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
float NearAmount(float z)
{
    return clamp((_CurveParams.w - z - _CurveParams.z) * _CurveParams.x, 0.0, 1.0);
}
float Luma(vec3 c)
{
    return dot(c, vec3(0.22, 0.707, 0.071));
}
void main()
{
    vec2 uv = xlv_TEXCOORD0;

    vec2 q = 0.25 * _InvRenderTargetSize.xy;
    frag_data = (texture(_MainTex, uv + vec2(q.x, q.y)) + texture(_MainTex, uv + vec2(-q.x, q.y)) + texture(_MainTex, uv + vec2(q.x, -q.y))
        + texture(_MainTex, uv + vec2(-q.x, -q.y))) * 0.25;
}
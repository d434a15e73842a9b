#version 300 es
precision highp float;
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    vec4 _MainTex_ST;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec4 in_TEXCOORD0;
out vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_TEXCOORD0 = in_TEXCOORD0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#pragma entry fragment xlatMtlMain
layout(std140) uniform fbuffer_0 {
    vec4 _Sensitivity;
    vec4 _BgColor;
    float _BgFade;
    float _SampleDistance;
    float _Exponent;
    float _Threshold;
    vec4 _ZBufferParams;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
uniform sampler2D ftexture_1;
#define _CameraDepthTexture ftexture_1
in vec2 xlv_TEXCOORD0;
out vec4 frag_data;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec4 c = texture(_MainTex, uv);
    vec2 t = _SampleDistance / vec2(textureSize(_MainTex, 0));
    vec3 base = mix(c.rgb, _BgColor.rgb, _BgFade);
    float l1 = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv + t * vec2(1.0, 1.0)).r + _ZBufferParams.y);
    float l2 = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv - t * vec2(1.0, 1.0)).r + _ZBufferParams.y);
    float l3 = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv + t * vec2(1.0, -1.0)).r + _ZBufferParams.y);
    float l4 = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv - t * vec2(1.0, -1.0)).r + _ZBufferParams.y);
    float g = (abs(l1 - l2) + abs(l3 - l4)) * _Sensitivity.x;
    result = vec4(base * (1.0 - step(_Threshold, g)), c.a);
    frag_data = result;
}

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
    vec4 _ProjInfo;
    vec4 _ZBufferParams;
    float _Radius;
    float _Radius2;
    float _Intensity;
    float _BlurFilterDistance;
    vec4 _Axis;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
uniform sampler2D ftexture_1;
#define _CameraDepthTexture ftexture_1
uniform sampler2D ftexture_2;
#define _Rand ftexture_2
in vec2 xlv_TEXCOORD0;
out vec4 frag_data;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    float z = 1.0 / (_ZBufferParams.z * texture(_CameraDepthTexture, uv).r + _ZBufferParams.w);
    vec2 jitter = texture(_Rand, uv * vec2(textureSize(_CameraDepthTexture, 0)) / 4.0).rg * 6.2831853;
    float occlusion = 0.0;
    for (int i = 0; i < 8; ++i)
    {
        float angle = jitter.x + 0.7853982 * float(i);
        vec2 at = uv + vec2(cos(angle), sin(angle)) * (_Radius / max(z, 0.01)) * (float(i % 4) + 1.0) / 4.0 * vec2(_ProjInfo.y / _ProjInfo.x, 1.0) * 0.5;
        float dz = z - 1.0 / (_ZBufferParams.z * texture(_CameraDepthTexture, at).r + _ZBufferParams.w);
        occlusion += dz > 0.0 && dz < _Radius ? 1.0 - dz * dz / _Radius2 : 0.0;
    }
    float visible = clamp(1.0 - occlusion / 8.0 * _Intensity, 0.0, 1.0);
    result = vec4(visible, visible, visible, 1.0);
    frag_data = result;
}

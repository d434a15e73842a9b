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
    vec4 _Offsets;
    vec4 _ZBufferParams;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
uniform sampler2D ftexture_1;
#define _CameraDepthTexture ftexture_1
uniform sampler2D ftexture_2;
#define _FgOverlap ftexture_2
uniform sampler2D ftexture_3;
#define _LowRez ftexture_3
in vec2 xlv_TEXCOORD0;
out vec4 frag_data;
float Linear01(float d)
{
    return 1.0 / (_ZBufferParams.x * d + _ZBufferParams.y);
}
// The blur amount at a depth: aperture |z - focus| / z less the sharp range, at most 1.
float BlurAmount(float z)
{
    return clamp(_CurveParams.z * abs(z - _CurveParams.w) / (z + 1e-5) - _CurveParams.y, 0.0, _CurveParams.x);
}
float NearAmount(float z)
{
    return z < _CurveParams.w ? BlurAmount(z) : 0.0;
}
vec2 Texel(vec2 size)
{
    return 1.0 / size;
}
void main()
{
    vec2 uv = xlv_TEXCOORD0;

    frag_data = texture(_MainTex, uv);
}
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

// Five taps along _Offsets.xy texels weighted by their own blur amount (the centre always counts).
vec4 WeightedLine(vec2 uv)
{
    vec2 step = _Offsets.xy * Texel(vec2(textureSize(_MainTex, 0)));
    vec4 c = texture(_MainTex, uv);
    vec3 sum = c.rgb;
    float weight = 1.0;
    for (int i = -2; i <= 2; ++i)
    {
        if (i == 0) continue;
        vec4 s = texture(_MainTex, uv + step * float(i));
        sum += s.rgb * s.a;
        weight += s.a;
    }
    return vec4(sum / weight, c.a);
}
void main()
{
    vec2 uv = xlv_TEXCOORD0;

    frag_data = WeightedLine(uv);
}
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
    vec4 _VelocityTexel;
    vec4 _TileTexel;
    float _Jitter;
    float _SoftZDistance;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
uniform sampler2D ftexture_1;
#define _CameraDepthTexture ftexture_1
uniform sampler2D ftexture_2;
#define _VelTex ftexture_2
uniform sampler2D ftexture_3;
#define _NeighbourMaxTex ftexture_3
uniform sampler2D ftexture_4;
#define _NoiseTex ftexture_4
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

vec4 Reconstruct(vec2 uv, vec2 along)
{
    vec4 c = texture(_MainTex, uv);
    float zc = texture(_CameraDepthTexture, uv).r;
    float n = length(along);
    if (n < 0.5) return c;
    float jitter = (texture(_NoiseTex, uv * 11.0).r * 2.0 - 1.0) * _Jitter;
    vec3 sum = c.rgb;
    float weight = 1.0;
    for (int i = 0; i < 10; ++i)
    {
        float t = TapOffset(i, jitter);
        vec2 p = uv + along * t * _VelocityTexel.xy;
        vec2 vs = texture(_VelTex, p).xy;
        float cover = clamp(length(vs) * 0.5 - abs(t) * n + 1.0, 0.0, 1.0);
        float front = clamp(1.0 - (texture(_CameraDepthTexture, p).r - zc) / _SoftZDistance, 0.0, 1.0);
        float w = cover * front;
        sum += texture(_MainTex, p).rgb * w;
        weight += w;
    }
    return vec4(sum / weight, c.a);
}
void main()
{
    vec2 uv = xlv_TEXCOORD0;

    vec2 own = texture(_VelTex, uv).xy;
    frag_data = Reconstruct(uv, length(own) >= 0.5 ? own : texelFetch(_NeighbourMaxTex, ivec2(floor(uv * _TileTexel.zw)), 0).xy);
}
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
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
uniform sampler2D ftexture_1;
#define _VelTex ftexture_1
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

    frag_data = MeanAlong(uv, texture(_VelTex, uv).xy, _VelocityTexel.xy);
}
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
    float _Saturation;
};
uniform highp sampler2D ftexture_0;
#define _MainTex ftexture_0
uniform highp sampler2D ftexture_1;
#define _RgbTex ftexture_1
in vec2 xlv_TEXCOORD0;
out vec4 frag_data;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec4 c = texture(_MainTex, uv);
    vec3 x = clamp(c.rgb, 0.0, 1.0) * (255.0 / 256.0) + 0.5 / 256.0;
    vec3 o = vec3(texture(_RgbTex, vec2(x.r, 0.125)).r, texture(_RgbTex, vec2(x.g, 0.375)).r, texture(_RgbTex, vec2(x.b, 0.625)).r);
    float l = dot(o, vec3(0.22, 0.707, 0.071));
    result = vec4(mix(vec3(l), o, _Saturation), c.a);
    frag_data = result;
}

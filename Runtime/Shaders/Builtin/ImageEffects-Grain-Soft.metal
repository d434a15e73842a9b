#version 300 es
precision highp float;
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec4 in_TEXCOORD0;
layout(location = 2) in vec4 in_TEXCOORD1;
out vec2 xlv_TEXCOORD0;
out vec2 xlv_TEXCOORD1;
out vec2 xlv_SCREEN;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_TEXCOORD0 = in_TEXCOORD0.xy;
    xlv_TEXCOORD1 = in_TEXCOORD1.xy;
    xlv_SCREEN = in_POSITION.xy;
}
#pragma entry fragment xlatMtlMain
layout(std140) uniform fbuffer_0 {
    vec4 _IntensityVec;
    vec4 _NoiseTilingPerChannel;
    vec4 _MidGrey;
    vec4 _NoiseAmount;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
uniform sampler2D ftexture_1;
#define _NoiseTex ftexture_1
in vec2 xlv_TEXCOORD0;
in vec2 xlv_TEXCOORD1;
in vec2 xlv_SCREEN;
out vec4 frag_data;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec2 screen = xlv_SCREEN;
    vec4 result;
    vec4 c = texture(_MainTex, screen);
    vec3 n = vec3(texture(_NoiseTex, uv * _NoiseTilingPerChannel.x / 64.0).r, texture(_NoiseTex, uv * _NoiseTilingPerChannel.y / 64.0).g,
                  texture(_NoiseTex, uv * _NoiseTilingPerChannel.z / 64.0).b) - 0.5;
    float l = dot(c.rgb, vec3(0.22, 0.707, 0.071));
    float w = l < _MidGrey.x ? mix(_NoiseAmount.y, _NoiseAmount.x, l / _MidGrey.x) : mix(_NoiseAmount.x, _NoiseAmount.z, (l - _MidGrey.x) * _MidGrey.y);
    vec3 g = n * _IntensityVec.rgb * w;
    result = vec4(g + 0.5, 1.0);
    frag_data = result;
}

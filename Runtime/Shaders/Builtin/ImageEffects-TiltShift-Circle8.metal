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
    float _BlurSize;
    float _BlurArea;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
in vec2 xlv_TEXCOORD0;
out vec4 frag_data;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec2 size = vec2(textureSize(_MainTex, 0));
    float a = length(vec2((2.0 * uv.x - 1.0) * size.x / size.y, 2.0 * uv.y - 1.0));
    float w = clamp(a * a * _BlurArea, 0.0, 1.0);
    vec2 r = w * _BlurSize / size;
    vec4 sum = texture(_MainTex, uv);
    for (int i = 0; i < 8; ++i)
    {
        float angle = 6.2831853 * float(i) / 8.0;
        sum += texture(_MainTex, uv + r * vec2(cos(angle), sin(angle)));
    }
    result = vec4(sum.rgb / 9.0, w);
    frag_data = result;
}

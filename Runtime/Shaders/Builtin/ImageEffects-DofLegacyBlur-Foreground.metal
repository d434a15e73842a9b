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
    vec4 _Offsets;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
uniform sampler2D ftexture_1;
#define _TapLow ftexture_1
uniform sampler2D ftexture_2;
#define _TapMedium ftexture_2
uniform sampler2D ftexture_3;
#define _TapHigh ftexture_3
in vec2 xlv_TEXCOORD0;
out vec4 frag_data;
// Seven taps along _Offsets.xy (texture units), weights 1 6 15 20 15 6 1.
vec4 Line(vec2 uv, bool weighted)
{
    float w[7] = float[7](1.0, 6.0, 15.0, 20.0, 15.0, 6.0, 1.0);
    vec4 c = texture(_MainTex, uv);
    vec3 sum = vec3(0.0);
    float total = 0.0;
    float amount = 0.0;
    for (int i = 0; i < 7; ++i)
    {
        vec4 s = texture(_MainTex, uv + _Offsets.xy * float(i - 3));
        float k = w[i] * (weighted && i != 3 ? s.a : 1.0);
        sum += s.rgb * k;
        total += k;
        amount = max(amount, s.a);
    }
    return vec4(sum / total, weighted ? c.a : amount);
}
void main()
{
    vec2 uv = xlv_TEXCOORD0;

    frag_data = Line(uv, false);
}
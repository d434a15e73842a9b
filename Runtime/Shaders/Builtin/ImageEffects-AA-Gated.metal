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
    float _EdgeThresholdMin;
    float _EdgeThreshold;
    float _EdgeSharpness;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
in vec2 xlv_TEXCOORD0;
out vec4 frag_data;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec2 t = 1.0 / vec2(textureSize(_MainTex, 0));
    vec4 c = texture(_MainTex, uv);
    vec4 n0 = texture(_MainTex, uv + vec2(t.x, 0.0));
    vec4 n1 = texture(_MainTex, uv + vec2(-t.x, 0.0));
    vec4 n2 = texture(_MainTex, uv + vec2(0.0, t.y));
    vec4 n3 = texture(_MainTex, uv + vec2(0.0, -t.y));
    float lc = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    float l0 = dot(n0.rgb, vec3(0.299, 0.587, 0.114));
    float l1 = dot(n1.rgb, vec3(0.299, 0.587, 0.114));
    float l2 = dot(n2.rgb, vec3(0.299, 0.587, 0.114));
    float l3 = dot(n3.rgb, vec3(0.299, 0.587, 0.114));
    float lmin = min(lc, min(min(l0, l1), min(l2, l3)));
    float lmax = max(lc, max(max(l0, l1), max(l2, l3)));
    float range = lmax - lmin;
    float blend = range < max(_EdgeThresholdMin, lmax * _EdgeThreshold) ? 0.0 : clamp(range * _EdgeSharpness, 0.0, 1.0) * 0.5;
    result = vec4(mix(c.rgb, 0.25 * (n0.rgb + n1.rgb + n2.rgb + n3.rgb), blend), c.a);
    frag_data = result;
}

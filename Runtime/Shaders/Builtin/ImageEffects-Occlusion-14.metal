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
    vec4 _FarCorner;
    vec4 _NoiseScale;
    vec4 _Params;
    vec4 _TexelOffsetScale;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
uniform sampler2D ftexture_1;
#define _CameraDepthNormalsTexture ftexture_1
uniform sampler2D ftexture_2;
#define _RandomTexture ftexture_2
in vec2 xlv_TEXCOORD0;
out vec4 frag_data;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec4 dn = texture(_CameraDepthNormalsTexture, uv);
    float z = dot(dn.ba, vec2(1.0, 1.0 / 255.0)) * _FarCorner.z;
    float turn = texture(_RandomTexture, uv * _NoiseScale.xy).r * 6.2831853;
    float occlusion = 0.0;
    for (int i = 0; i < 14; ++i)
    {
        float angle = turn + 6.2831853 * float(i) / 14.0;
        vec2 at = uv + vec2(cos(angle), sin(angle)) * _Params.x / max(z, 0.01) * (float(i % 3) + 1.0) / 3.0;
        vec4 s = texture(_CameraDepthNormalsTexture, at);
        float dz = z - dot(s.ba, vec2(1.0, 1.0 / 255.0)) * _FarCorner.z;
        occlusion += dz > _Params.y ? pow(clamp(1.0 - dz * _Params.z, 0.0, 1.0), 2.0) : 0.0;
    }
    float visible = clamp(1.0 - occlusion / 14.0 * _Params.w, 0.0, 1.0);
    result = vec4(visible, visible, visible, 1.0);
    frag_data = result;
}

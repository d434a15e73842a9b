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
    float _MaxVelocity;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
in vec2 xlv_TEXCOORD0;
out vec4 frag_data;
void main()
{
    vec2 uv = xlv_TEXCOORD0;

    // The longest velocity of the k x k velocity texels under this tile.
    int k = int(_MaxVelocity);
    ivec2 first = ivec2(floor(uv * _TileTexel.zw)) * k;
    ivec2 last = ivec2(_VelocityTexel.zw) - 1;
    vec2 longest = vec2(0.0);
    for (int j = 0; j < 16; ++j)
    {
        if (j >= k) break;
        for (int i = 0; i < 16; ++i)
        {
            if (i >= k) break;
            vec2 v = texelFetch(_MainTex, min(first + ivec2(i, j), last), 0).xy;
            if (dot(v, v) > dot(longest, longest)) longest = v;
        }
    }
    frag_data = vec4(longest, 0.0, 1.0);
}
#version 300 es
precision highp float;
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
};
layout(location = 0) in vec4 in_POSITION;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
}
#pragma entry fragment xlatMtlMain
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
out vec4 frag_data;
void main()
{
    ivec2 base = ivec2(gl_FragCoord.xy) * 4;
    ivec2 last = textureSize(_MainTex, 0) - 1;
    vec4 sum = vec4(0.0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            sum += texelFetch(_MainTex, min(base + ivec2(x, y), last), 0);
    frag_data = sum * (1.0 / 16.0);
}

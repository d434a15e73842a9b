#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
out mediump vec4 _glesFragData0;
// The texel's own 4 x 4 block of the source, read texel by texel, whatever the
// source's filtering.
void main()
{
    ivec2 base = ivec2(gl_FragCoord.xy) * 4;
    ivec2 last = textureSize(_MainTex, 0) - 1;
    mediump vec4 sum = vec4(0.0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            sum += texelFetch(_MainTex, min(base + ivec2(x, y), last), 0);
    _glesFragData0 = sum * (1.0 / 16.0);
}
#endif

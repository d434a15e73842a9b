#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp vec4 _TileTexel;
uniform highp sampler2D _MainTex;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    vec2 uv = xlv_TEXCOORD0;

    // The longest velocity of this tile and its eight neighbours.
    ivec2 at = ivec2(floor(uv * _TileTexel.zw));
    ivec2 last = ivec2(_TileTexel.zw) - 1;
    vec2 longest = vec2(0.0);
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
        {
            vec2 v = texelFetch(_MainTex, clamp(at + ivec2(i, j), ivec2(0), last), 0).xy;
            if (dot(v, v) > dot(longest, longest)) longest = v;
        }
    _glesFragData0 = vec4(longest, 0.0, 1.0);
}
#endif
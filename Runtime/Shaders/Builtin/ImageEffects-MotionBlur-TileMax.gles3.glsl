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
uniform highp vec4 _VelocityTexel;
uniform highp vec4 _TileTexel;
uniform highp float _MaxVelocity;
uniform highp sampler2D _MainTex;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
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
    _glesFragData0 = vec4(longest, 0.0, 1.0);
}
#endif
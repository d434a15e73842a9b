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
// Weights 1 2 1 by 1 2 1 over the texel's neighbours, edges repeated.
void main()
{
    ivec2 centre = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(_MainTex, 0) - 1;
    mediump vec4 sum = vec4(0.0);
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            float weight = float((2 - abs(x)) * (2 - abs(y)));
            sum += weight * texelFetch(_MainTex, clamp(centre + ivec2(x, y), ivec2(0), last), 0);
        }
    _glesFragData0 = sum * (1.0 / 16.0);
}
#endif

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
uniform highp sampler2D _LightBuffer;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    _glesFragData0 = vec4(-log2(max(texture(_LightBuffer, xlv_TEXCOORD0).rgb, vec3(1.0 / 65536.0))), 1.0);
}
#endif

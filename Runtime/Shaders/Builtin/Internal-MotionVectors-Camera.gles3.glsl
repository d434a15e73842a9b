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
uniform highp sampler2D _CameraDepthTexture;
uniform highp mat4 _NonJitteredInvVP;
uniform highp mat4 _PreviousVP;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    highp float depth = texture(_CameraDepthTexture, xlv_TEXCOORD0).r;
    highp vec4 ndc = vec4(xlv_TEXCOORD0 * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    highp vec4 world = _NonJitteredInvVP * ndc;
    world /= world.w;
    highp vec4 previous = _PreviousVP * world;
    vec2 motion = (ndc.xy - previous.xy / previous.w) * 0.5;
    _glesFragData0 = vec4(motion, 0.0, 1.0);
}
#endif

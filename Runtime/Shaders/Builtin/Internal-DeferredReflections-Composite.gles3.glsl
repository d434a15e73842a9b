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
uniform highp sampler2D _CameraReflectionsTexture;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    // 2^-x for an LDR lighting target (multiplied), the colour itself for HDR (added).
    vec3 r = texture(_CameraReflectionsTexture, xlv_TEXCOORD0).rgb;
    _glesFragData0 = vec4(exp2(-r), 1.0);
}
#endif

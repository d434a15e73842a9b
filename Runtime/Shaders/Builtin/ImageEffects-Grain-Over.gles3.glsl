#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
out highp vec2 xlv_TEXCOORD1;
out highp vec2 xlv_SCREEN;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD1 = _glesMultiTexCoord1.xy;
    // The grid lies over the screen from 0 to 1: its position is the image's coordinate.
    xlv_SCREEN = _glesVertex.xy;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp vec4 _IntensityVec;
uniform highp vec4 _NoiseTilingPerChannel;
uniform highp vec4 _MidGrey;
uniform highp vec4 _NoiseAmount;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _NoiseTex;
in highp vec2 xlv_TEXCOORD0;
in highp vec2 xlv_TEXCOORD1;
in highp vec2 xlv_SCREEN;
out highp vec4 _glesFragData0;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec2 screen = xlv_SCREEN;
    vec4 result;
    vec4 c = texture(_MainTex, screen);
    vec3 n = vec3(texture(_NoiseTex, uv * _NoiseTilingPerChannel.x / 64.0).r, texture(_NoiseTex, uv * _NoiseTilingPerChannel.y / 64.0).g,
                  texture(_NoiseTex, uv * _NoiseTilingPerChannel.z / 64.0).b) - 0.5;
    float l = dot(c.rgb, vec3(0.22, 0.707, 0.071));
    float w = l < _MidGrey.x ? mix(_NoiseAmount.y, _NoiseAmount.x, l / _MidGrey.x) : mix(_NoiseAmount.x, _NoiseAmount.z, (l - _MidGrey.x) * _MidGrey.y);
    vec3 g = n * _IntensityVec.rgb * w;
    result = vec4(c.rgb + g, c.a);
    _glesFragData0 = result;
}
#endif

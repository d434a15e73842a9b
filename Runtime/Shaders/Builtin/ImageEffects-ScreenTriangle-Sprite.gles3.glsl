#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp vec4 _SpriteSize;
void main()
{
    gl_Position = vec4(_glesVertex.xy + _glesMultiTexCoord0.xy * _SpriteSize.xy, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp vec4 _Color;
out highp vec4 _glesFragData0;
void main()
{
    _glesFragData0 = _Color;
}
#endif

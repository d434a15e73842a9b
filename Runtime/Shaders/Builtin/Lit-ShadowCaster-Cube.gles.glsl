#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 orvan_ObjectToWorld;
uniform highp mat4 orvan_MatrixVP;
uniform highp vec4 _LightPositionRange;
varying highp vec3 xlv_TOLIGHT;
void main()
{
    highp vec4 world = orvan_ObjectToWorld * _glesVertex;
    xlv_TOLIGHT = world.xyz - _LightPositionRange.xyz;
    gl_Position = orvan_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp vec4 _LightPositionRange;
uniform highp vec4 orvan_LightShadowBias;
varying highp vec3 xlv_TOLIGHT;
// A value in [0, 1) spread over four 8-bit channels.
vec4 EncodeFloatRGBA(float v)
{
    vec4 enc = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * v);
    enc -= enc.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
    return enc;
}
void main()
{
    // The distance to the light as a fraction of its range, pushed away by the bias (world units).
    float d = (length(xlv_TOLIGHT) + orvan_LightShadowBias.x) * _LightPositionRange.w;
    gl_FragColor = EncodeFloatRGBA(clamp(d, 0.0, 0.999));
}
#endif

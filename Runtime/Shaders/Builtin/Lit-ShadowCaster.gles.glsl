#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 orvan_ObjectToWorld;
uniform highp mat4 orvan_MatrixVP;
uniform highp vec4 orvan_LightShadowBias;
void main()
{
    gl_Position = orvan_MatrixVP * (orvan_ObjectToWorld * _glesVertex);
    gl_Position.z += orvan_LightShadowBias.x * gl_Position.w;
}
#endif
#ifdef FRAGMENT
precision mediump float;
void main()
{
    gl_FragColor = vec4(0.0);
}
#endif

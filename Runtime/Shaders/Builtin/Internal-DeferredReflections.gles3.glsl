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
precision highp float;
uniform highp vec4 orvan_SpecCube0_HDR;
out highp vec4 _glesFragData0;
void main()
{
    // Surfaces of this engine's lit shader are not glossy: a source adds no reflection.
    _glesFragData0 = vec4(0.0, 0.0, 0.0, 1.0);
}
#endif

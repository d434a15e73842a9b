#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform lowp vec4 _Color;
uniform highp vec4 orvan_LODFade;
void main()
{
    highp float share = orvan_LODFade.x > 0.0 ? orvan_LODFade.x : 1.0;
    gl_FragColor = vec4(_Color.rgb * share, _Color.a);
}
#endif

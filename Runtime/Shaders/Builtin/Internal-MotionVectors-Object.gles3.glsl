#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 orvan_ObjectToWorld;
uniform highp mat4 _PreviousM;
uniform highp mat4 _PreviousVP;
uniform highp mat4 _NonJitteredVP;
out highp vec4 xlv_CURRENT;
out highp vec4 xlv_PREVIOUS;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_CURRENT = _NonJitteredVP * (orvan_ObjectToWorld * _glesVertex);
    xlv_PREVIOUS = _PreviousVP * (_PreviousM * _glesVertex);
}
#endif
#ifdef FRAGMENT
precision highp float;
in highp vec4 xlv_CURRENT;
in highp vec4 xlv_PREVIOUS;
out highp vec4 _glesFragData0;
void main()
{
    vec2 motion = (xlv_CURRENT.xy / xlv_CURRENT.w - xlv_PREVIOUS.xy / xlv_PREVIOUS.w) * 0.5;
    _glesFragData0 = vec4(motion, 0.0, 1.0);
}
#endif

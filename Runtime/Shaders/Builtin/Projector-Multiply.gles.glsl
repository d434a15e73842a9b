#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 orvan_Projector;
uniform highp mat4 orvan_ProjectorClip;
varying highp vec4 xlv_TEXCOORD0;
varying highp float xlv_TEXCOORD1;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = orvan_Projector * _glesVertex;
    xlv_TEXCOORD1 = (orvan_ProjectorClip * _glesVertex).x;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _ShadowTex;
uniform lowp vec4 _Color;
varying highp vec4 xlv_TEXCOORD0;
varying highp float xlv_TEXCOORD1;
void main()
{
    highp vec2 uv = xlv_TEXCOORD0.xy / xlv_TEXCOORD0.w;
    bool inside = xlv_TEXCOORD0.w > 0.0 && uv.x >= 0.0 && uv.x <= 1.0 && uv.y >= 0.0 && uv.y <= 1.0 && xlv_TEXCOORD1 >= 0.0 && xlv_TEXCOORD1 <= 1.0;
    gl_FragColor = inside ? texture2D(_ShadowTex, uv) * _Color : vec4(1.0);
}
#endif

#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec3 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform samplerCube _MainTex;
uniform float _Level;
in highp vec3 xlv_TEXCOORD0;
out mediump vec4 _glesFragData0;
void main()
{
    _glesFragData0 = textureLod(_MainTex, xlv_TEXCOORD0, _Level);
}
#endif

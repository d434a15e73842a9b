#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 orvan_LightmapST;
uniform highp vec4 orvan_DynamicLightmapST;
uniform mediump float _StaticUV1;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _StaticUV1 > 0.5 ? _glesMultiTexCoord0.xy * orvan_LightmapST.xy + orvan_LightmapST.zw
                                     : _glesMultiTexCoord1.xy * orvan_DynamicLightmapST.xy + orvan_DynamicLightmapST.zw;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _Decode_HDR;
uniform float _ConvertToLinearSpace;
in highp vec2 xlv_TEXCOORD0;
out mediump vec4 _glesFragData0;
void main()
{
    vec4 t = texture(_MainTex, xlv_TEXCOORD0);
    vec3 c = _Decode_HDR.x > 0.0 ? t.rgb * (t.a * _Decode_HDR.x) : t.rgb;
    if (_ConvertToLinearSpace > 0.5)
        c = pow(max(c, vec3(0.0)), vec3(2.2));
    _glesFragData0 = vec4(min(c, vec3(1.0)), 1.0);
}
#endif

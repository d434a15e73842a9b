#version 300 es
precision highp float;
// Hidden/GIDebug/TextureUV (GIDebug-TextureUV) in the Metal stand-in's dialect: the sums of GIDebug-TextureUV.gles3.glsl, constants in blocks.
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    vec4 orvan_LightmapST;
    vec4 orvan_DynamicLightmapST;
    float _StaticUV1;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec4 in_TEXCOORD0;
layout(location = 2) in vec4 in_TEXCOORD1;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_TEXCOORD0 = _StaticUV1 > 0.5 ? in_TEXCOORD0.xy * orvan_LightmapST.xy + orvan_LightmapST.zw
                                     : in_TEXCOORD1.xy * orvan_DynamicLightmapST.xy + orvan_DynamicLightmapST.zw;
}
#pragma entry fragment xlatMtlMain
precision highp float;
layout(std140) uniform fbuffer_0 {
    vec4 _Decode_HDR;
    float _ConvertToLinearSpace;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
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

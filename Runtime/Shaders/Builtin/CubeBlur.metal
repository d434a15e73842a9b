#version 300 es
precision highp float;
// Hidden/CubeBlur (CubeBlur) in the Metal stand-in's dialect: the sums of CubeBlur.gles3.glsl, constants in blocks.
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec4 in_TEXCOORD0;
out highp vec3 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_TEXCOORD0 = in_TEXCOORD0.xyz;
}
#pragma entry fragment xlatMtlMain
precision highp float;
layout(std140) uniform fbuffer_0 {
    float _Level;
    float _Texel;
    float _Scale;
    float _Radius;
};
uniform samplerCube ftexture_0;
#define _MainTex ftexture_0
in highp vec3 xlv_TEXCOORD0;
out mediump vec4 _glesFragData0;
void main()
{
    // A 5 x 5 tent over the radius, in the plane of the face around the direction.
    vec3 d = xlv_TEXCOORD0 / max(max(abs(xlv_TEXCOORD0.x), abs(xlv_TEXCOORD0.y)), abs(xlv_TEXCOORD0.z));
    vec3 a = abs(d);
    vec3 u = a.x >= 0.999 ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0);
    vec3 v = a.y >= 0.999 ? vec3(0.0, 0.0, 1.0) : vec3(0.0, 1.0, 0.0);
    float step = 2.0 * _Texel * _Scale * _Radius * 0.5;
    vec4 sum = vec4(0.0);
    float weight = 0.0;
    for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i)
        {
            float w = (3.0 - abs(float(i))) * (3.0 - abs(float(j)));
            sum += w * textureLod(_MainTex, d + (float(i) * u + float(j) * v) * step, _Level);
            weight += w;
        }
    _glesFragData0 = sum / weight;
}

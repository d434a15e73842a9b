#version 300 es
precision highp float;
// Orvan/Lit (Lit-ShadowCaster) in the Metal stand-in's dialect: the sums of Lit-ShadowCaster.gles3.glsl, constants in blocks.
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 orvan_ObjectToWorld;
    mat4 orvan_WorldToObject;
    mat4 orvan_MatrixVP;
    vec4 _WorldSpaceLightPos0;
    vec4 orvan_LightShadowBias;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec3 in_NORMAL;
void main()
{
    highp vec4 world = orvan_ObjectToWorld * in_POSITION;
    // Pushed in along the normal, most where the surface runs along the light.
    if (orvan_LightShadowBias.z != 0.0)
    {
        highp vec3 n = normalize((vec4(in_NORMAL, 0.0) * orvan_WorldToObject).xyz);
        highp vec3 l = normalize(_WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w);
        highp float c = dot(n, l);
        world.xyz -= n * (orvan_LightShadowBias.z * sqrt(max(0.0, 1.0 - c * c)));
    }
    // A light with a position: its bias is a distance pushed away from it, in world units.
    if (_WorldSpaceLightPos0.w != 0.0)
        world.xyz += normalize(world.xyz - _WorldSpaceLightPos0.xyz) * orvan_LightShadowBias.x;
    gl_Position = orvan_MatrixVP * world;
    if (_WorldSpaceLightPos0.w == 0.0)
        gl_Position.z += orvan_LightShadowBias.x * gl_Position.w;
}
#pragma entry fragment xlatMtlMain
precision mediump float;
out highp vec4 _glesFragData0;
void main()
{
    _glesFragData0 = vec4(0.0);
}

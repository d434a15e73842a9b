#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 orvan_ObjectToWorld;
uniform highp mat4 orvan_WorldToObject;
uniform highp mat4 orvan_MatrixVP;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 orvan_LightShadowBias;
void main()
{
    highp vec4 world = orvan_ObjectToWorld * _glesVertex;
    // Pushed in along the normal, most where the surface runs along the light.
    if (orvan_LightShadowBias.z != 0.0)
    {
        highp vec3 n = normalize((vec4(_glesNormal, 0.0) * orvan_WorldToObject).xyz);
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
#endif
#ifdef FRAGMENT
precision mediump float;
out highp vec4 _glesFragData0;
void main()
{
    _glesFragData0 = vec4(0.0);
}
#endif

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
uniform float _Texel;
uniform float _Scale;
uniform float _Radius;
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
#endif

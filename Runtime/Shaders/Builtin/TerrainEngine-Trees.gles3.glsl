#version 300 es
// The terrain's trees. TREE_MESH: a near tree, scaled by _TreeInstanceScale, squashed towards
// the plane of _SquashPlaneNormal by 1 - _SquashAmount, coloured by _Color and the tree's
// colour, lit half by the ambient and half by the main light through its normal.
// TREE_IMPOSTER: the tree's picture in the atlas, its colour. TREE_BILLBOARD: a far tree's
// quad, stood up from its corner offsets (second uv) along the imposter camera's right and up.
#ifdef VERTEX
in vec4 _glesVertex;
#ifdef TREE_MESH
in vec3 _glesNormal;
#endif
#ifdef TREE_BILLBOARD
in vec4 _glesColor;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
#endif
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
#ifdef TREE_MESH
uniform highp mat4 _TerrainEngineBendTree;
uniform highp vec4 _TreeInstanceScale;
uniform highp vec4 _SquashPlaneNormal;
uniform highp float _SquashAmount;
#endif
#ifdef TREE_BILLBOARD
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
#endif
out highp vec2 xlv_TEXCOORD0;
out lowp vec4 xlv_COLOR;
out highp vec3 xlv_NORMAL;
out highp float xlv_FOGDEPTH;

void main()
{
    vec4 pos = _glesVertex;
    xlv_TEXCOORD0 = vec2(0.0);
    xlv_COLOR = vec4(1.0);
    xlv_NORMAL = vec3(0.0, 1.0, 0.0);
#ifdef TREE_MESH
    pos.xyz *= _TreeInstanceScale.xyz;
    pos = _TerrainEngineBendTree * pos;
    // Flattened onto the plane through the tree facing the camera as the fade goes.
    float d = dot(_SquashPlaneNormal.xyz, pos.xyz) + _SquashPlaneNormal.w;
    vec3 flattened = pos.xyz - d * _SquashPlaneNormal.xyz;
    pos.xyz = mix(flattened, pos.xyz, _SquashAmount);
    xlv_NORMAL = (_TerrainEngineBendTree * vec4(_glesNormal, 0.0)).xyz;
#endif
#ifdef TREE_BILLBOARD
    pos.xyz += _glesMultiTexCoord1.x * _TreeBillboardCameraRight.xyz + _glesMultiTexCoord1.y * _TreeBillboardCameraUp.xyz;
    xlv_TEXCOORD0 = vec2(_glesMultiTexCoord0.x, _glesMultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
    xlv_COLOR = _glesColor;
#endif
    gl_Position = glstate_matrix_mvp * pos;
    xlv_FOGDEPTH = -(glstate_matrix_modelview0 * pos).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform highp vec4 _Color;
uniform highp vec4 _TreeInstanceColor;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
uniform highp vec4 orvan_FogStart;
uniform highp vec4 orvan_FogEnd;
uniform highp vec4 orvan_FogColor;
in highp vec2 xlv_TEXCOORD0;
in lowp vec4 xlv_COLOR;
in highp vec3 xlv_NORMAL;
in highp float xlv_FOGDEPTH;
out highp vec4 _glesFragData0;
void main()
{
#ifdef TREE_IMPOSTER
    _glesFragData0 = vec4(_Color.rgb, 1.0);
#else
#ifdef TREE_MESH
    vec3 n = normalize(xlv_NORMAL);
    float ndotl = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    vec3 lit = _Color.rgb * _TreeInstanceColor.rgb * (0.5 + 0.5 * ndotl * _LightColor0.rgb);
#else
    vec4 tex = texture(_MainTex, xlv_TEXCOORD0);
    if (tex.a < 0.5)
        discard;
    vec3 lit = tex.rgb * xlv_COLOR.rgb;
#endif
    float range = orvan_FogEnd.x - orvan_FogStart.x;
    float fog = range > 0.0 ? clamp((orvan_FogEnd.x - xlv_FOGDEPTH) / range, 0.0, 1.0) : 1.0;
    _glesFragData0 = vec4(mix(orvan_FogColor.rgb, lit, fog), 1.0);
#endif
}
#endif

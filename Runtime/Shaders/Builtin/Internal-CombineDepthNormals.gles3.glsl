#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 orvan_WorldToCamera;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    highp float depth = texture(_CameraDepthTexture, xlv_TEXCOORD0).r;
    // Background pixels keep the cleared value.
    if (depth >= 1.0)
        discard;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    vec3 world = texture(_CameraNormalsTexture, xlv_TEXCOORD0).xyz * 2.0 - 1.0;
    // orvan_WorldToCamera looks down +z; the packing takes the view normal, whose z faces the eye,
    // as the forward path's depth-normals pass does, so both paths fill the texture alike.
    vec3 n = normalize(mat3(orvan_WorldToCamera) * world) * vec3(1.0, 1.0, -1.0);
    // The depth-normals packing: stereographic view normal in xy, depth in two 8-bit channels.
    vec2 enc = n.xy / (n.z + 1.0);
    enc = enc / 1.7777 * 0.5 + 0.5;
    vec2 d = fract(vec2(1.0, 255.0) * linear01);
    d.x -= d.y / 255.0;
    _glesFragData0 = vec4(enc, d);
}
#endif

#version 300 es
precision highp float;
// Hidden/Internal-CombineDepthNormals (Internal-CombineDepthNormals) in the Metal stand-in's dialect: the sums of Internal-CombineDepthNormals.gles3.glsl, constants in blocks.
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec4 in_TEXCOORD0;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_TEXCOORD0 = in_TEXCOORD0.xy;
}
#pragma entry fragment xlatMtlMain
precision highp float;
layout(std140) uniform fbuffer_0 {
    vec4 _ZBufferParams;
    mat4 orvan_WorldToCamera;
};
uniform highp sampler2D ftexture_0;
#define _CameraDepthTexture ftexture_0
uniform highp sampler2D ftexture_1;
#define _CameraNormalsTexture ftexture_1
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

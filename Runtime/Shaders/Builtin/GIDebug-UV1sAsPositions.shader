// An object's lightmap layout: its UVs as positions, one colour (drawn in wireframe).
Shader "Hidden/GIDebug/UV1sAsPositions" {
Properties {
    _Color ("Color", Color) = (1,1,1,1)
    _StaticUV1 ("Static UV set", Float) = 0
}
SubShader {
    Pass {
        ZTest Always ZWrite Off Cull Off
        Blend SrcAlpha OneMinusSrcAlpha
        Program "vp" {
            SubProgram "gles3 " { "file:GIDebug-UV1sAsPositions.gles3.glsl" }
            SubProgram "metal " { "file:GIDebug-UV1sAsPositions.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:GIDebug-UV1sAsPositions.metal" }
        }
    }
}
}

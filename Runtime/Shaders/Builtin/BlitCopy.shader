// Copies a texture to the target as it is (blits and image effects).
Shader "Hidden/BlitCopy" {
Properties {
    _MainTex ("Texture", any) = "" {}
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:BlitCopy.gles3.glsl" }
            SubProgram "gles " { "file:BlitCopy.gles.glsl" }
            SubProgram "metal " { "file:BlitCopy.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:BlitCopy.metal" }
        }
    }
}
Fallback Off
}

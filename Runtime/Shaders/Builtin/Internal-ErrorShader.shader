// What a shader that cannot run draws with: solid magenta, depth-tested like ordinary geometry.
Shader "Hidden/InternalErrorShader" {
SubShader {
    Tags { "RenderType"="Opaque" }
    Pass {
        Program "vp" {
            SubProgram "gles3 " { "file:Internal-ErrorShader.gles3.glsl" }
            SubProgram "gles " { "file:Internal-ErrorShader.gles.glsl" }
            SubProgram "metal " { "file:Internal-ErrorShader.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Internal-ErrorShader.metal" }
        }
    }
}
Fallback Off
}

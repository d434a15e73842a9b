// Deferred reflections: pass 0 draws one reflection source into the reflections
// buffer, blended by _SrcBlend and _DstBlend; pass 1 adds the buffer into the
// lighting target.
Shader "Hidden/Internal-DeferredReflections" {
Properties {
    _SrcBlend ("", Float) = 1
    _DstBlend ("", Float) = 0
}
SubShader {
    Pass {
        ZWrite Off
        Blend [_SrcBlend] [_DstBlend]
        Program "vp" {
            SubProgram "gles3 " { "file:Internal-DeferredReflections.gles3.glsl" }
            SubProgram "metal " { "file:Internal-DeferredReflections.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:Internal-DeferredReflections.metal" }
        }
    }
    Pass {
        ZTest Always Cull Off ZWrite Off
        Blend [_SrcBlend] [_DstBlend]
        Program "vp" {
            SubProgram "gles3 " { "file:Internal-DeferredReflections-Composite.gles3.glsl" }
            SubProgram "metal " { "file:Internal-DeferredReflections-Composite.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:Internal-DeferredReflections-Composite.metal" }
        }
    }
}
Fallback Off
}

// A soft blur at a quarter of the image's size: pass 0 averages each 4 x 4 block
// into one texel, pass 1 blurs those with a 3 x 3 tent, pass 2 lays the result
// (bilinear, _BlurTex) half over the sharp full-size image.
Shader "Hidden/QuarterBlur" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _BlurTex ("Blurred", any) = "" {}
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:QuarterBlur-Reduce.gles3.glsl" }
            SubProgram "metal " { "file:QuarterBlur-Reduce.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:QuarterBlur-Reduce.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:QuarterBlur-Tent.gles3.glsl" }
            SubProgram "metal " { "file:QuarterBlur-Tent.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:QuarterBlur-Tent.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:QuarterBlur-Compose.gles3.glsl" }
            SubProgram "metal " { "file:QuarterBlur-Compose.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:QuarterBlur-Compose.metal" }
        }
    }
}
Fallback Off
}

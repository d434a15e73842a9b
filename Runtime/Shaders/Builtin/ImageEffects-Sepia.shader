// A sepia tone. Pass 0:
//   out.r = dot(rgb, (0.393, 0.769, 0.189))
//   out.g = dot(rgb, (0.349, 0.686, 0.168))
//   out.b = dot(rgb, (0.272, 0.534, 0.131)); out.a = in.a
Shader "Hidden/ImageEffects/SepiaTone" {
Properties {
    _MainTex ("Texture", any) = "" {}
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Sepia.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Sepia.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Sepia.metal" }
        }
    }
}
Fallback Off
}

// Filter 3. Pass 0: h and v the means of the horizontal and vertical neighbours; out.rgb = mix(c, h when v differs more
// in luminance from c, else v, 0.5).
Shader "Hidden/ImageEffects/AntialiasDirectional" {
Properties {
    _MainTex ("Texture", any) = "" {}
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-AA-Directional.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-AA-Directional.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-AA-Directional.metal" }
        }
    }
}
Fallback Off
}

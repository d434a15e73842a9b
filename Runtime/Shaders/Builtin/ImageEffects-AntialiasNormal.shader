// Filter 2. Pass 0: g the luminance gradient (central differences); out.rgb = mix(c, the mean of the taps one texel either way
// along the edge (perpendicular to g), clamp(4 |g|, 0, 1)).
Shader "Hidden/ImageEffects/AntialiasNormal" {
Properties {
    _MainTex ("Texture", any) = "" {}
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-AA-Normal.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-AA-Normal.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-AA-Normal.metal" }
        }
    }
}
Fallback Off
}

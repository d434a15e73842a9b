// Collects a directional light's shadow map into a screen-sized mask: each pixel's
// world position from the camera's depth texture and the far-plane ray, looked up
// in the map; 1 where lit, 1 - strength where shadowed.
Shader "Hidden/Internal-ScreenSpaceShadows" {
Properties {
    _ShadowMapTexture ("", 2D) = "white" {}
}
SubShader {
    Tags { "ShadowmapFilter"="HardShadow" }
    Pass {
        ZWrite Off ZTest Always Cull Off
        Program "vp" {
            SubProgram "gles3 " { "file:Internal-ScreenSpaceShadows.gles3.glsl" }
            SubProgram "metal " { "file:Internal-ScreenSpaceShadows.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:Internal-ScreenSpaceShadows.metal" }
        }
    }
}
Fallback Off
}

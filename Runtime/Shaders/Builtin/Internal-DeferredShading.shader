// Lights of the deferred shading path: as the light pre-pass's lights, times the
// G-buffer's albedo, blended into the lighting target by _SrcBlend and _DstBlend
// (2^-x multiplied into an LDR target, the light itself added to an HDR one).
// Spot and point lights take their shadows as the light pre-pass's do.
// A directional light's cookie is read at the pixel's world position as on the light
// pre-pass. Pass 1 turns an LDR lighting target back into colour in the camera target.
Shader "Hidden/Internal-DeferredShading" {
Properties {
    _LightTexture0 ("", 2D) = "white" {}
    _SrcBlend ("", Float) = 1
    _DstBlend ("", Float) = 1
}
SubShader {
    Pass {
        ZWrite Off
        Blend [_SrcBlend] [_DstBlend]
        Program "vp" {
            SubProgram "gles3 " { "file:Internal-DeferredShading-Light.gles3.glsl" }
            SubProgram "gles3 " { "file:Internal-DeferredShading-LightSpot.gles3.glsl" Keywords { "SPOT" } }
            SubProgram "gles3 " { "file:Internal-DeferredShading-LightSpotShadows.gles3.glsl" Keywords { "SPOT" "SHADOWS_DEPTH" } }
            SubProgram "gles3 " { "file:Internal-DeferredShading-LightPointShadows.gles3.glsl" Keywords { "POINT" "SHADOWS_CUBE" } }
            SubProgram "gles3 " { "file:Internal-DeferredShading-LightDirectional.gles3.glsl" Keywords { "DIRECTIONAL" } }
            SubProgram "gles3 " { "file:Internal-DeferredShading-LightDirectionalCookie.gles3.glsl" Keywords { "DIRECTIONAL_COOKIE" } }
            SubProgram "gles3 " { "file:Internal-DeferredShading-LightDirectionalShadows.gles3.glsl" Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } }
            SubProgram "gles3 " { "file:Internal-DeferredShading-LightDirectionalCookieShadows.gles3.glsl" Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" } }
            SubProgram "gles3 " { "file:Internal-DeferredShading-Light-HDR.gles3.glsl" Keywords { "ORVAN_HDR_ON" } }
            SubProgram "gles3 " { "file:Internal-DeferredShading-LightSpot-HDR.gles3.glsl" Keywords { "SPOT" "ORVAN_HDR_ON" } }
            SubProgram "gles3 " { "file:Internal-DeferredShading-LightSpotShadows-HDR.gles3.glsl" Keywords { "SPOT" "SHADOWS_DEPTH" "ORVAN_HDR_ON" } }
            SubProgram "gles3 " { "file:Internal-DeferredShading-LightPointShadows-HDR.gles3.glsl" Keywords { "POINT" "SHADOWS_CUBE" "ORVAN_HDR_ON" } }
            SubProgram "gles3 " { "file:Internal-DeferredShading-LightDirectional-HDR.gles3.glsl" Keywords { "DIRECTIONAL" "ORVAN_HDR_ON" } }
            SubProgram "gles3 " { "file:Internal-DeferredShading-LightDirectionalCookie-HDR.gles3.glsl" Keywords { "DIRECTIONAL_COOKIE" "ORVAN_HDR_ON" } }
            SubProgram "gles3 " { "file:Internal-DeferredShading-LightDirectionalShadows-HDR.gles3.glsl" Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" "ORVAN_HDR_ON" } }
            SubProgram "gles3 " { "file:Internal-DeferredShading-LightDirectionalCookieShadows-HDR.gles3.glsl" Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" "ORVAN_HDR_ON" } }
            SubProgram "metal " { "file:Internal-DeferredShading-Light.metal" }
            SubProgram "metal " { "file:Internal-DeferredShading-LightSpot.metal" Keywords { "SPOT" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightSpotShadows.metal" Keywords { "SPOT" "SHADOWS_DEPTH" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightPointShadows.metal" Keywords { "POINT" "SHADOWS_CUBE" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightDirectional.metal" Keywords { "DIRECTIONAL" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightDirectionalCookie.metal" Keywords { "DIRECTIONAL_COOKIE" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightDirectionalShadows.metal" Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightDirectionalCookieShadows.metal" Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" } }
            SubProgram "metal " { "file:Internal-DeferredShading-Light-HDR.metal" Keywords { "ORVAN_HDR_ON" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightSpot-HDR.metal" Keywords { "SPOT" "ORVAN_HDR_ON" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightSpotShadows-HDR.metal" Keywords { "SPOT" "SHADOWS_DEPTH" "ORVAN_HDR_ON" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightPointShadows-HDR.metal" Keywords { "POINT" "SHADOWS_CUBE" "ORVAN_HDR_ON" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightDirectional-HDR.metal" Keywords { "DIRECTIONAL" "ORVAN_HDR_ON" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightDirectionalCookie-HDR.metal" Keywords { "DIRECTIONAL_COOKIE" "ORVAN_HDR_ON" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightDirectionalShadows-HDR.metal" Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" "ORVAN_HDR_ON" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightDirectionalCookieShadows-HDR.metal" Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" "ORVAN_HDR_ON" } }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles3 " { Keywords { "SPOT" } }
            SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" } }
            SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" } }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL" } }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL_COOKIE" } }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" } }
            SubProgram "gles3 " { Keywords { "ORVAN_HDR_ON" } }
            SubProgram "gles3 " { Keywords { "SPOT" "ORVAN_HDR_ON" } }
            SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "ORVAN_HDR_ON" } }
            SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" "ORVAN_HDR_ON" } }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL" "ORVAN_HDR_ON" } }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL_COOKIE" "ORVAN_HDR_ON" } }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" "ORVAN_HDR_ON" } }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" "ORVAN_HDR_ON" } }
            SubProgram "metal " { "file:Internal-DeferredShading-Light.metal" }
            SubProgram "metal " { "file:Internal-DeferredShading-LightSpot.metal" Keywords { "SPOT" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightSpotShadows.metal" Keywords { "SPOT" "SHADOWS_DEPTH" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightPointShadows.metal" Keywords { "POINT" "SHADOWS_CUBE" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightDirectional.metal" Keywords { "DIRECTIONAL" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightDirectionalCookie.metal" Keywords { "DIRECTIONAL_COOKIE" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightDirectionalShadows.metal" Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightDirectionalCookieShadows.metal" Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" } }
            SubProgram "metal " { "file:Internal-DeferredShading-Light-HDR.metal" Keywords { "ORVAN_HDR_ON" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightSpot-HDR.metal" Keywords { "SPOT" "ORVAN_HDR_ON" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightSpotShadows-HDR.metal" Keywords { "SPOT" "SHADOWS_DEPTH" "ORVAN_HDR_ON" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightPointShadows-HDR.metal" Keywords { "POINT" "SHADOWS_CUBE" "ORVAN_HDR_ON" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightDirectional-HDR.metal" Keywords { "DIRECTIONAL" "ORVAN_HDR_ON" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightDirectionalCookie-HDR.metal" Keywords { "DIRECTIONAL_COOKIE" "ORVAN_HDR_ON" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightDirectionalShadows-HDR.metal" Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" "ORVAN_HDR_ON" } }
            SubProgram "metal " { "file:Internal-DeferredShading-LightDirectionalCookieShadows-HDR.metal" Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" "ORVAN_HDR_ON" } }
        }
    }
    Pass {
        ZTest Always Cull Off ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:Internal-DeferredShading-Final.gles3.glsl" }
            SubProgram "metal " { "file:Internal-DeferredShading-Final.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:Internal-DeferredShading-Final.metal" }
        }
    }
}
Fallback Off
}

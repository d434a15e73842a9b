// Lights of the light pre-pass: each pixel's normal from the normals texture and,
// for lights with a position, its world position from the depth texture and the view
// ray; N·L × light colour × attenuation (× the screen-space shadow mask). Pass 0
// multiplies 2^-light into an LDR buffer cleared to white, pass 1 adds the light
// into an HDR buffer cleared to black. A spot light's shadow comes from its depth map,
// a point light's from its distance cube. A directional light's cookie is read at the
// pixel's world position through orvan_WorldToLight (its plane at 1 / cookie size).
Shader "Hidden/Internal-PrePassLighting" {
Properties {
    _LightTexture0 ("", 2D) = "white" {}
}
SubShader {
    Pass {
        ZWrite Off
        Blend DstColor Zero
        Program "vp" {
            SubProgram "gles3 " { "file:Internal-PrePassLighting-LDR.gles3.glsl" }
            SubProgram "gles3 " { "file:Internal-PrePassLighting-LDRSpot.gles3.glsl" Keywords { "SPOT" } }
            SubProgram "gles3 " { "file:Internal-PrePassLighting-LDRSpotShadows.gles3.glsl" Keywords { "SPOT" "SHADOWS_DEPTH" } }
            SubProgram "gles3 " { "file:Internal-PrePassLighting-LDRPointShadows.gles3.glsl" Keywords { "POINT" "SHADOWS_CUBE" } }
            SubProgram "gles3 " { "file:Internal-PrePassLighting-LDRDirectional.gles3.glsl" Keywords { "DIRECTIONAL" } }
            SubProgram "gles3 " { "file:Internal-PrePassLighting-LDRDirectionalCookie.gles3.glsl" Keywords { "DIRECTIONAL_COOKIE" } }
            SubProgram "gles3 " { "file:Internal-PrePassLighting-LDRDirectionalShadows.gles3.glsl" Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } }
            SubProgram "gles3 " { "file:Internal-PrePassLighting-LDRDirectionalCookieShadows.gles3.glsl" Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-LDR.metal" }
            SubProgram "metal " { "file:Internal-PrePassLighting-LDRSpot.metal" Keywords { "SPOT" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-LDRSpotShadows.metal" Keywords { "SPOT" "SHADOWS_DEPTH" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-LDRPointShadows.metal" Keywords { "POINT" "SHADOWS_CUBE" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-LDRDirectional.metal" Keywords { "DIRECTIONAL" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-LDRDirectionalCookie.metal" Keywords { "DIRECTIONAL_COOKIE" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-LDRDirectionalShadows.metal" Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-LDRDirectionalCookieShadows.metal" Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" } }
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
            SubProgram "metal " { "file:Internal-PrePassLighting-LDR.metal" }
            SubProgram "metal " { "file:Internal-PrePassLighting-LDRSpot.metal" Keywords { "SPOT" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-LDRSpotShadows.metal" Keywords { "SPOT" "SHADOWS_DEPTH" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-LDRPointShadows.metal" Keywords { "POINT" "SHADOWS_CUBE" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-LDRDirectional.metal" Keywords { "DIRECTIONAL" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-LDRDirectionalCookie.metal" Keywords { "DIRECTIONAL_COOKIE" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-LDRDirectionalShadows.metal" Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-LDRDirectionalCookieShadows.metal" Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" } }
        }
    }
    Pass {
        ZWrite Off
        Blend One One
        Program "vp" {
            SubProgram "gles3 " { "file:Internal-PrePassLighting-HDR.gles3.glsl" }
            SubProgram "gles3 " { "file:Internal-PrePassLighting-HDRSpot.gles3.glsl" Keywords { "SPOT" } }
            SubProgram "gles3 " { "file:Internal-PrePassLighting-HDRSpotShadows.gles3.glsl" Keywords { "SPOT" "SHADOWS_DEPTH" } }
            SubProgram "gles3 " { "file:Internal-PrePassLighting-HDRPointShadows.gles3.glsl" Keywords { "POINT" "SHADOWS_CUBE" } }
            SubProgram "gles3 " { "file:Internal-PrePassLighting-HDRDirectional.gles3.glsl" Keywords { "DIRECTIONAL" } }
            SubProgram "gles3 " { "file:Internal-PrePassLighting-HDRDirectionalCookie.gles3.glsl" Keywords { "DIRECTIONAL_COOKIE" } }
            SubProgram "gles3 " { "file:Internal-PrePassLighting-HDRDirectionalShadows.gles3.glsl" Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } }
            SubProgram "gles3 " { "file:Internal-PrePassLighting-HDRDirectionalCookieShadows.gles3.glsl" Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-HDR.metal" }
            SubProgram "metal " { "file:Internal-PrePassLighting-HDRSpot.metal" Keywords { "SPOT" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-HDRSpotShadows.metal" Keywords { "SPOT" "SHADOWS_DEPTH" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-HDRPointShadows.metal" Keywords { "POINT" "SHADOWS_CUBE" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-HDRDirectional.metal" Keywords { "DIRECTIONAL" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-HDRDirectionalCookie.metal" Keywords { "DIRECTIONAL_COOKIE" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-HDRDirectionalShadows.metal" Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-HDRDirectionalCookieShadows.metal" Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" } }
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
            SubProgram "metal " { "file:Internal-PrePassLighting-HDR.metal" }
            SubProgram "metal " { "file:Internal-PrePassLighting-HDRSpot.metal" Keywords { "SPOT" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-HDRSpotShadows.metal" Keywords { "SPOT" "SHADOWS_DEPTH" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-HDRPointShadows.metal" Keywords { "POINT" "SHADOWS_CUBE" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-HDRDirectional.metal" Keywords { "DIRECTIONAL" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-HDRDirectionalCookie.metal" Keywords { "DIRECTIONAL_COOKIE" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-HDRDirectionalShadows.metal" Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } }
            SubProgram "metal " { "file:Internal-PrePassLighting-HDRDirectionalCookieShadows.metal" Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" } }
        }
    }
}
Fallback Off
}

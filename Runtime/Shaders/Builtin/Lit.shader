// Lambert lighting per pixel: albedo × (ambient + N·L × light colour) in the base
// pass with the main directional light, N·L × light colour added for each further light.
// With screen-space shadows the main light's term is multiplied by the collected mask;
// a further spot light's by its depth map, a point light's by its distance cube, a further
// directional light's by its own collected mask. A
// further spot light's term also takes its cookie ("_LightTexture0") across the cone, and a
// directional light with a cookie (never the base pass's light) takes it tiled across the light's plane.
// The caster pass writes depth only, pushed back by the light's shadow bias (for a
// point light's cube: the distance to the light over its range, in four 8-bit channels). The
// deferred paths' passes write the world normal (light pre-pass) or the G-buffer,
// and the pre-pass final pass adds albedo × the light buffer's light to the ambient.
// The base pass fogs linearly, or exponentially under FOG_EXP and FOG_EXP2 (the same file with
// the keyword defined: "file:NAME?KEYWORD", several joined by "+"), and under VERTEXLIGHT_ON adds
// the four vertex lights, worked out at the vertices, to the ambient.
Shader "Orvan/Lit" {
Properties {
    _Color ("Color", Color) = (1,1,1,1)
    _MainTex ("Albedo (RGB)", 2D) = "white" {}
}
SubShader {
    Tags { "Queue"="Geometry" "RenderType"="Opaque" }
    LOD 150
    Pass {
        Name "FORWARD"
        Tags { "LightMode"="ForwardBase" }
        Program "vp" {
            SubProgram "gles3 " { "file:Lit-ForwardBase.gles3.glsl" }
            SubProgram "gles3 " { "file:Lit-ForwardBase-Shadows.gles3.glsl" Keywords { "SHADOWS_SCREEN" } }
            SubProgram "gles " { "file:Lit-ForwardBase.gles.glsl" }
            SubProgram "metal " { "file:Lit-ForwardBase.metal" }
            SubProgram "metal " { "file:Lit-ForwardBase-Shadows.metal" Keywords { "SHADOWS_SCREEN" } }
            SubProgram "gles3 " { "file:Lit-ForwardBase.gles3.glsl?FOG_EXP" Keywords { "FOG_EXP" } }
            SubProgram "gles3 " { "file:Lit-ForwardBase-Shadows.gles3.glsl?FOG_EXP" Keywords { "SHADOWS_SCREEN" "FOG_EXP" } }
            SubProgram "gles " { "file:Lit-ForwardBase.gles.glsl?FOG_EXP" Keywords { "FOG_EXP" } }
            SubProgram "metal " { "file:Lit-ForwardBase.metal?FOG_EXP" Keywords { "FOG_EXP" } }
            SubProgram "metal " { "file:Lit-ForwardBase-Shadows.metal?FOG_EXP" Keywords { "SHADOWS_SCREEN" "FOG_EXP" } }
            SubProgram "gles3 " { "file:Lit-ForwardBase.gles3.glsl?FOG_EXP2" Keywords { "FOG_EXP2" } }
            SubProgram "gles3 " { "file:Lit-ForwardBase-Shadows.gles3.glsl?FOG_EXP2" Keywords { "SHADOWS_SCREEN" "FOG_EXP2" } }
            SubProgram "gles " { "file:Lit-ForwardBase.gles.glsl?FOG_EXP2" Keywords { "FOG_EXP2" } }
            SubProgram "metal " { "file:Lit-ForwardBase.metal?FOG_EXP2" Keywords { "FOG_EXP2" } }
            SubProgram "metal " { "file:Lit-ForwardBase-Shadows.metal?FOG_EXP2" Keywords { "SHADOWS_SCREEN" "FOG_EXP2" } }
            SubProgram "gles3 " { "file:Lit-ForwardBase.gles3.glsl?VERTEXLIGHT_ON" Keywords { "VERTEXLIGHT_ON" } }
            SubProgram "gles3 " { "file:Lit-ForwardBase-Shadows.gles3.glsl?VERTEXLIGHT_ON" Keywords { "SHADOWS_SCREEN" "VERTEXLIGHT_ON" } }
            SubProgram "gles " { "file:Lit-ForwardBase.gles.glsl?VERTEXLIGHT_ON" Keywords { "VERTEXLIGHT_ON" } }
            SubProgram "metal " { "file:Lit-ForwardBase.metal?VERTEXLIGHT_ON" Keywords { "VERTEXLIGHT_ON" } }
            SubProgram "metal " { "file:Lit-ForwardBase-Shadows.metal?VERTEXLIGHT_ON" Keywords { "SHADOWS_SCREEN" "VERTEXLIGHT_ON" } }
            SubProgram "gles3 " { "file:Lit-ForwardBase.gles3.glsl?FOG_EXP+VERTEXLIGHT_ON" Keywords { "FOG_EXP" "VERTEXLIGHT_ON" } }
            SubProgram "gles3 " { "file:Lit-ForwardBase-Shadows.gles3.glsl?FOG_EXP+VERTEXLIGHT_ON" Keywords { "SHADOWS_SCREEN" "FOG_EXP" "VERTEXLIGHT_ON" } }
            SubProgram "gles " { "file:Lit-ForwardBase.gles.glsl?FOG_EXP+VERTEXLIGHT_ON" Keywords { "FOG_EXP" "VERTEXLIGHT_ON" } }
            SubProgram "metal " { "file:Lit-ForwardBase.metal?FOG_EXP+VERTEXLIGHT_ON" Keywords { "FOG_EXP" "VERTEXLIGHT_ON" } }
            SubProgram "metal " { "file:Lit-ForwardBase-Shadows.metal?FOG_EXP+VERTEXLIGHT_ON" Keywords { "SHADOWS_SCREEN" "FOG_EXP" "VERTEXLIGHT_ON" } }
            SubProgram "gles3 " { "file:Lit-ForwardBase.gles3.glsl?FOG_EXP2+VERTEXLIGHT_ON" Keywords { "FOG_EXP2" "VERTEXLIGHT_ON" } }
            SubProgram "gles3 " { "file:Lit-ForwardBase-Shadows.gles3.glsl?FOG_EXP2+VERTEXLIGHT_ON" Keywords { "SHADOWS_SCREEN" "FOG_EXP2" "VERTEXLIGHT_ON" } }
            SubProgram "gles " { "file:Lit-ForwardBase.gles.glsl?FOG_EXP2+VERTEXLIGHT_ON" Keywords { "FOG_EXP2" "VERTEXLIGHT_ON" } }
            SubProgram "metal " { "file:Lit-ForwardBase.metal?FOG_EXP2+VERTEXLIGHT_ON" Keywords { "FOG_EXP2" "VERTEXLIGHT_ON" } }
            SubProgram "metal " { "file:Lit-ForwardBase-Shadows.metal?FOG_EXP2+VERTEXLIGHT_ON" Keywords { "SHADOWS_SCREEN" "FOG_EXP2" "VERTEXLIGHT_ON" } }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" } }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Lit-ForwardBase.metal" }
            SubProgram "metal " { "file:Lit-ForwardBase-Shadows.metal" Keywords { "SHADOWS_SCREEN" } }
            SubProgram "gles3 " { Keywords { "FOG_EXP" } }
            SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "FOG_EXP" } }
            SubProgram "gles " { Keywords { "FOG_EXP" } }
            SubProgram "metal " { "file:Lit-ForwardBase.metal?FOG_EXP" Keywords { "FOG_EXP" } }
            SubProgram "metal " { "file:Lit-ForwardBase-Shadows.metal?FOG_EXP" Keywords { "SHADOWS_SCREEN" "FOG_EXP" } }
            SubProgram "gles3 " { Keywords { "FOG_EXP2" } }
            SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "FOG_EXP2" } }
            SubProgram "gles " { Keywords { "FOG_EXP2" } }
            SubProgram "metal " { "file:Lit-ForwardBase.metal?FOG_EXP2" Keywords { "FOG_EXP2" } }
            SubProgram "metal " { "file:Lit-ForwardBase-Shadows.metal?FOG_EXP2" Keywords { "SHADOWS_SCREEN" "FOG_EXP2" } }
            SubProgram "gles3 " { Keywords { "VERTEXLIGHT_ON" } }
            SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "VERTEXLIGHT_ON" } }
            SubProgram "gles " { Keywords { "VERTEXLIGHT_ON" } }
            SubProgram "metal " { "file:Lit-ForwardBase.metal?VERTEXLIGHT_ON" Keywords { "VERTEXLIGHT_ON" } }
            SubProgram "metal " { "file:Lit-ForwardBase-Shadows.metal?VERTEXLIGHT_ON" Keywords { "SHADOWS_SCREEN" "VERTEXLIGHT_ON" } }
            SubProgram "gles3 " { Keywords { "FOG_EXP" "VERTEXLIGHT_ON" } }
            SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "FOG_EXP" "VERTEXLIGHT_ON" } }
            SubProgram "gles " { Keywords { "FOG_EXP" "VERTEXLIGHT_ON" } }
            SubProgram "metal " { "file:Lit-ForwardBase.metal?FOG_EXP+VERTEXLIGHT_ON" Keywords { "FOG_EXP" "VERTEXLIGHT_ON" } }
            SubProgram "metal " { "file:Lit-ForwardBase-Shadows.metal?FOG_EXP+VERTEXLIGHT_ON" Keywords { "SHADOWS_SCREEN" "FOG_EXP" "VERTEXLIGHT_ON" } }
            SubProgram "gles3 " { Keywords { "FOG_EXP2" "VERTEXLIGHT_ON" } }
            SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "FOG_EXP2" "VERTEXLIGHT_ON" } }
            SubProgram "gles " { Keywords { "FOG_EXP2" "VERTEXLIGHT_ON" } }
            SubProgram "metal " { "file:Lit-ForwardBase.metal?FOG_EXP2+VERTEXLIGHT_ON" Keywords { "FOG_EXP2" "VERTEXLIGHT_ON" } }
            SubProgram "metal " { "file:Lit-ForwardBase-Shadows.metal?FOG_EXP2+VERTEXLIGHT_ON" Keywords { "SHADOWS_SCREEN" "FOG_EXP2" "VERTEXLIGHT_ON" } }
        }
    }
    Pass {
        Name "FORWARD_DELTA"
        Tags { "LightMode"="ForwardAdd" }
        Blend One One
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:Lit-ForwardAdd.gles3.glsl" }
            SubProgram "gles3 " { "file:Lit-ForwardAdd-Shadows.gles3.glsl" Keywords { "SHADOWS_DEPTH" } }
            SubProgram "gles3 " { "file:Lit-ForwardAdd-Spot.gles3.glsl" Keywords { "SPOT" } }
            SubProgram "gles3 " { "file:Lit-ForwardAdd-SpotShadows.gles3.glsl" Keywords { "SPOT" "SHADOWS_DEPTH" } }
            SubProgram "gles3 " { "file:Lit-ForwardAdd-ShadowsCube.gles3.glsl" Keywords { "SHADOWS_CUBE" } }
            SubProgram "gles3 " { "file:Lit-ForwardAdd-ScreenShadows.gles3.glsl" Keywords { "SHADOWS_SCREEN" } }
            SubProgram "gles3 " { "file:Lit-ForwardAdd-DirectionalCookie.gles3.glsl" Keywords { "DIRECTIONAL_COOKIE" } }
            SubProgram "gles3 " { "file:Lit-ForwardAdd-DirectionalCookieScreenShadows.gles3.glsl" Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" } }
            SubProgram "gles " { "file:Lit-ForwardAdd.gles.glsl" }
            SubProgram "gles " { "file:Lit-ForwardAdd-Shadows.gles.glsl" Keywords { "SHADOWS_DEPTH" } }
            SubProgram "gles " { "file:Lit-ForwardAdd-Spot.gles.glsl" Keywords { "SPOT" } }
            SubProgram "gles " { "file:Lit-ForwardAdd-SpotShadows.gles.glsl" Keywords { "SPOT" "SHADOWS_DEPTH" } }
            SubProgram "gles " { "file:Lit-ForwardAdd-ShadowsCube.gles.glsl" Keywords { "SHADOWS_CUBE" } }
            SubProgram "gles " { "file:Lit-ForwardAdd-DirectionalCookie.gles.glsl" Keywords { "DIRECTIONAL_COOKIE" } }
            SubProgram "metal " { "file:Lit-ForwardAdd.metal" }
            SubProgram "metal " { "file:Lit-ForwardAdd-Shadows.metal" Keywords { "SHADOWS_DEPTH" } }
            SubProgram "metal " { "file:Lit-ForwardAdd-Spot.metal" Keywords { "SPOT" } }
            SubProgram "metal " { "file:Lit-ForwardAdd-SpotShadows.metal" Keywords { "SPOT" "SHADOWS_DEPTH" } }
            SubProgram "metal " { "file:Lit-ForwardAdd-ShadowsCube.metal" Keywords { "SHADOWS_CUBE" } }
            SubProgram "metal " { "file:Lit-ForwardAdd-ScreenShadows.metal" Keywords { "SHADOWS_SCREEN" } }
            SubProgram "metal " { "file:Lit-ForwardAdd-DirectionalCookie.metal" Keywords { "DIRECTIONAL_COOKIE" } }
            SubProgram "metal " { "file:Lit-ForwardAdd-DirectionalCookieScreenShadows.metal" Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" } }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" } }
            SubProgram "gles3 " { Keywords { "SPOT" } }
            SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" } }
            SubProgram "gles3 " { Keywords { "SHADOWS_CUBE" } }
            SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" } }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL_COOKIE" } }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" } }
            SubProgram "gles " { }
            SubProgram "gles " { Keywords { "SHADOWS_DEPTH" } }
            SubProgram "gles " { Keywords { "SPOT" } }
            SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" } }
            SubProgram "gles " { Keywords { "SHADOWS_CUBE" } }
            SubProgram "gles " { Keywords { "DIRECTIONAL_COOKIE" } }
            SubProgram "metal " { "file:Lit-ForwardAdd.metal" }
            SubProgram "metal " { "file:Lit-ForwardAdd-Shadows.metal" Keywords { "SHADOWS_DEPTH" } }
            SubProgram "metal " { "file:Lit-ForwardAdd-Spot.metal" Keywords { "SPOT" } }
            SubProgram "metal " { "file:Lit-ForwardAdd-SpotShadows.metal" Keywords { "SPOT" "SHADOWS_DEPTH" } }
            SubProgram "metal " { "file:Lit-ForwardAdd-ShadowsCube.metal" Keywords { "SHADOWS_CUBE" } }
            SubProgram "metal " { "file:Lit-ForwardAdd-ScreenShadows.metal" Keywords { "SHADOWS_SCREEN" } }
            SubProgram "metal " { "file:Lit-ForwardAdd-DirectionalCookie.metal" Keywords { "DIRECTIONAL_COOKIE" } }
            SubProgram "metal " { "file:Lit-ForwardAdd-DirectionalCookieScreenShadows.metal" Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" } }
        }
    }
    Pass {
        Name "SHADOWCASTER"
        Tags { "LightMode"="ShadowCaster" }
        Program "vp" {
            SubProgram "gles3 " { "file:Lit-ShadowCaster.gles3.glsl" }
            SubProgram "gles3 " { "file:Lit-ShadowCaster-Cube.gles3.glsl" Keywords { "SHADOWS_CUBE" } }
            SubProgram "gles " { "file:Lit-ShadowCaster.gles.glsl" }
            SubProgram "gles " { "file:Lit-ShadowCaster-Cube.gles.glsl" Keywords { "SHADOWS_CUBE" } }
            SubProgram "metal " { "file:Lit-ShadowCaster.metal" }
            SubProgram "metal " { "file:Lit-ShadowCaster-Cube.metal" Keywords { "SHADOWS_CUBE" } }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles3 " { Keywords { "SHADOWS_CUBE" } }
            SubProgram "gles " { }
            SubProgram "gles " { Keywords { "SHADOWS_CUBE" } }
            SubProgram "metal " { "file:Lit-ShadowCaster.metal" }
            SubProgram "metal " { "file:Lit-ShadowCaster-Cube.metal" Keywords { "SHADOWS_CUBE" } }
        }
    }
    Pass {
        Name "PREPASS"
        Tags { "LightMode"="PrePassBase" }
        Program "vp" {
            SubProgram "gles3 " { "file:Lit-PrePassBase.gles3.glsl" }
            SubProgram "metal " { "file:Lit-PrePassBase.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:Lit-PrePassBase.metal" }
        }
    }
    Pass {
        Name "PREPASS_FINAL"
        Tags { "LightMode"="PrePassFinal" }
        Program "vp" {
            SubProgram "gles3 " { "file:Lit-PrePassFinal.gles3.glsl" }
            SubProgram "gles3 " { "file:Lit-PrePassFinal-HDR.gles3.glsl" Keywords { "ORVAN_HDR_ON" } }
            SubProgram "metal " { "file:Lit-PrePassFinal.metal" }
            SubProgram "metal " { "file:Lit-PrePassFinal-HDR.metal" Keywords { "ORVAN_HDR_ON" } }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles3 " { Keywords { "ORVAN_HDR_ON" } }
            SubProgram "metal " { "file:Lit-PrePassFinal.metal" }
            SubProgram "metal " { "file:Lit-PrePassFinal-HDR.metal" Keywords { "ORVAN_HDR_ON" } }
        }
    }
    Pass {
        Name "DEFERRED"
        Tags { "LightMode"="Deferred" }
        Program "vp" {
            SubProgram "gles3 " { "file:Lit-Deferred.gles3.glsl" }
            SubProgram "gles3 " { "file:Lit-Deferred-HDR.gles3.glsl" Keywords { "ORVAN_HDR_ON" } }
            SubProgram "metal " { "file:Lit-Deferred.metal" }
            SubProgram "metal " { "file:Lit-Deferred-HDR.metal" Keywords { "ORVAN_HDR_ON" } }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles3 " { Keywords { "ORVAN_HDR_ON" } }
            SubProgram "metal " { "file:Lit-Deferred.metal" }
            SubProgram "metal " { "file:Lit-Deferred-HDR.metal" Keywords { "ORVAN_HDR_ON" } }
        }
    }
}
Fallback Off
}

// A sky of six textures, one pass per cube face in the sky cube's face order
// (+Z, -Z, +X, -X, +Y, -Y); each face is its texture times the tint.
Shader "Skybox/6 Sided" {
Properties {
    _Tint ("Tint Color", Color) = (1,1,1,1)
    _FrontTex ("Front [+Z]", 2D) = "grey" {}
    _BackTex ("Back [-Z]", 2D) = "grey" {}
    _LeftTex ("Left [+X]", 2D) = "grey" {}
    _RightTex ("Right [-X]", 2D) = "grey" {}
    _UpTex ("Up [+Y]", 2D) = "grey" {}
    _DownTex ("Down [-Y]", 2D) = "grey" {}
}
SubShader {
    Tags { "Queue"="Background" "RenderType"="Background" "PreviewType"="Skybox" }
    Cull Off
    ZWrite Off
    // Face +Z
    Pass {
        Program "vp" {
            SubProgram "gles3 " { "file:Skybox-6Sided-Front.gles3.glsl" }
            SubProgram "metal " { "file:Skybox-6Sided-Front.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:Skybox-6Sided-Front.metal" }
        }
    }
    // Face -Z
    Pass {
        Program "vp" {
            SubProgram "gles3 " { "file:Skybox-6Sided-Back.gles3.glsl" }
            SubProgram "metal " { "file:Skybox-6Sided-Back.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:Skybox-6Sided-Back.metal" }
        }
    }
    // Face +X
    Pass {
        Program "vp" {
            SubProgram "gles3 " { "file:Skybox-6Sided-Left.gles3.glsl" }
            SubProgram "metal " { "file:Skybox-6Sided-Left.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:Skybox-6Sided-Left.metal" }
        }
    }
    // Face -X
    Pass {
        Program "vp" {
            SubProgram "gles3 " { "file:Skybox-6Sided-Right.gles3.glsl" }
            SubProgram "metal " { "file:Skybox-6Sided-Right.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:Skybox-6Sided-Right.metal" }
        }
    }
    // Face +Y
    Pass {
        Program "vp" {
            SubProgram "gles3 " { "file:Skybox-6Sided-Up.gles3.glsl" }
            SubProgram "metal " { "file:Skybox-6Sided-Up.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:Skybox-6Sided-Up.metal" }
        }
    }
    // Face -Y
    Pass {
        Program "vp" {
            SubProgram "gles3 " { "file:Skybox-6Sided-Down.gles3.glsl" }
            SubProgram "metal " { "file:Skybox-6Sided-Down.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:Skybox-6Sided-Down.metal" }
        }
    }
}
Fallback Off
}

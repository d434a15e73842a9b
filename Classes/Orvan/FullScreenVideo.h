#pragma once
// Full-screen movies over the game while the engine stands still: on the platform's
// movie player, or on its player view controller with the shell's VideoPlayer.
// Neither exists on this platform, so no playback object is ever shown: starting
// one resumes the engine again at once.
#include <memory>
#include <mutex>
#include <string>

#include "Classes/Orvan/VideoPlayer.h"
#include "Classes/UI/OrvanViewController.h"

// A clear view over the root view that turns a lifted finger into the end of the movie.
class CancelOnTouchView : public pal::View
{
public:
    explicit CancelOnTouchView(std::function<void()> onTouch);
    void TouchesBegan(const pal::TouchSet&, const pal::Event&) override {}
    void TouchesMoved(const pal::TouchSet&, const pal::Event&) override {}
    void TouchesEnded(const pal::TouchSet& touches, const pal::Event& event) override;
    void TouchesCancelled(const pal::TouchSet&, const pal::Event&) override {}
    // Itself and every subview to the root view's bounds.
    void OnOrvanUpdateViewLayout();

private:
    std::function<void()> m_OnTouch;
};

struct RGBAColor
{
    float r = 0, g = 0, b = 0, a = 1;
};

class MPVideoPlayback
{
public:
    MPVideoPlayback(const std::string& url, RGBAColor bgColor, int scalingMode);
    ~MPVideoPlayback();
    MPVideoPlayback(const MPVideoPlayback&) = delete;
    MPVideoPlayback& operator=(const MPVideoPlayback&) = delete;
    // Ends the movie and resumes the engine; safe to call again.
    void Finish();
    bool Started() const { return m_Started; }
    int ScalingMode() const { return m_ScalingMode; }

private:
    void Start(const std::string& url);

    RGBAColor m_BgColor;
    int m_ScalingMode;
    bool m_Started = false;
    bool m_Finished = false;
    std::shared_ptr<CancelOnTouchView> m_CancelOnTouchView;
    ViewControllerListener m_Listener;
    std::recursive_mutex m_Lock;
    std::shared_ptr<MPVideoPlayback*> m_Self;
};

class AVKitVideoPlayback
{
public:
    AVKitVideoPlayback(const std::string& url, RGBAColor bgColor, const std::string& videoGravity, bool cancelOnTouch);
    ~AVKitVideoPlayback();
    AVKitVideoPlayback(const AVKitVideoPlayback&) = delete;
    AVKitVideoPlayback& operator=(const AVKitVideoPlayback&) = delete;

    // Whether the player view controller class exists (looked up once).
    static bool IsSupported();
    static void ResetLookupForTesting();
    void Finish();
    const std::string& VideoGravity() const { return m_VideoGravity; }
    const std::shared_ptr<pal::ViewController>& VideoViewController() const { return m_VideoViewController; }
    VideoPlayer* Player() const { return m_VideoPlayer.get(); }

private:
    void Start(const std::string& url);
    void OnPlayerReady();

    std::shared_ptr<pal::ViewController> m_VideoViewController;
    std::unique_ptr<VideoPlayer> m_VideoPlayer;
    VideoPlayerDelegate m_Delegate;
    std::shared_ptr<CancelOnTouchView> m_CancelOnTouchView;
    RGBAColor m_BgColor;
    std::string m_VideoGravity;
    bool m_CancelOnTouch;
    bool m_Finished = false;
    std::recursive_mutex m_Lock;
    std::shared_ptr<AVKitVideoPlayback*> m_Self;
};

// The movie being shown of each kind (at most one plays at a time).
MPVideoPlayback* CurrentMPVideoPlayback();
AVKitVideoPlayback* CurrentAVKitVideoPlayback();

// The engine's request for a full-screen movie: the player view controller when
// supported, else the movie player. False when neither can show it (the engine
// is running again then).
bool PlayFullScreenMovie(const std::string& url, RGBAColor bgColor, int controlMode, int scalingMode);
// Ends and frees the shown movie (the engine's cancel, and shutdown).
void StopFullScreenMovie();

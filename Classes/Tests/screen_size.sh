# The screen the player cases run at, in pixels, and the player options that ask for it, in one
# place (player_common.sh sources this): a case derives its tap points and pixel positions from
# these and the prefabs' anchors, never from a fixed size (pass $screen_args, unquoted, to every
# player run whose frames or taps it reads). screen_w and screen_h are the same, exported for the
# Python checks (pngframe.screen()).
SCREEN_W=640
SCREEN_H=1136
screen_args="-screen-width $SCREEN_W -screen-height $SCREEN_H"
screen_w=$SCREEN_W screen_h=$SCREEN_H
export screen_w screen_h

# The player's line for a frame of the screen's size written to $1.
frame_line() { echo "orvan-player: last frame (${SCREEN_W}x${SCREEN_H}) written to $1"; }
# The same for a scenario's screenshot step at refresh $2.
shot_line() { echo "orvan-player: the frame at refresh $2 (${SCREEN_W}x${SCREEN_H}) written to $1"; }

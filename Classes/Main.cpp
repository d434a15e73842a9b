// orvan-player: the engine and the game in one program.
#include "Classes/PlayerMain.h"

int main(int argc, char** argv)
{
    return PlayerMain(argc, argv);
}

// orvan-player: the engine and the game in one program.
#include <cstdio>

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::printf("Orvan player\n");
    return 0;
}

// tessmo-tile: the window's Open, Execute and Save in one command, for any
// number of pictures.
#include "batch/tile_command.h"

int main(int argc, char** argv) { return tessmo::RunTileCommand(argc, argv); }

#pragma once

namespace tessmo {

// tessmo-tile's whole run on its command line: the exit status, 0, 1 or 2.
int RunTileCommand(int argc, char** argv);

}  // namespace tessmo

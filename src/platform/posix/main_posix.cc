// The process entry on POSIX systems: the arguments go to the platform layer,
// which rebuilds the command line from them, and start-up takes over.
#include "console/startup.h"
#include "posix_layer.h"

int main(int argc, char** argv) {
  RememberProcessArguments(argc, argv);
  ProcessEntry();
}

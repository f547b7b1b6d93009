// The Windows entry. The C runtime's own start-up runs first (it builds the
// static objects the program keeps, such as the command tail); then the
// program's start-up takes over and ends the process itself.
#include "console/startup.h"

int main() { ProcessEntry(); }

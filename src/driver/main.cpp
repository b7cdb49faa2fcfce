#include "driver/startup.h"

int main(int argc, char **argv) { RunProgram(argc, argv); }

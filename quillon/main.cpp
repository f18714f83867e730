#include "quillon.h"

int main(int argc, char **argv) { return quillon_main(argc, argv); }

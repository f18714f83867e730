// The analyser's entry point, apart from main() so tests can call it.
#ifndef QUILLON_QUILLON_H
#define QUILLON_QUILLON_H

int quillon_main(int argc, char **argv);

#endif

// quillmark-poste: the till station.
#include "lib.hpp"

int main(int argc, char** argv) { return poste::demarrer(argc, argv); }

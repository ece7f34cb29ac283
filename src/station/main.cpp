// quillmark-poste: the till station.
#include "station/station.hpp"

int main(int argc, char** argv) { return poste::demarrer(argc, argv); }

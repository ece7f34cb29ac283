// A command-line tool's arguments and standard streams, as UTF-8 on every system.
//
// Threads: the main thread, before anything reads or writes the standard streams.
#pragma once

#include <string>
#include <vector>

namespace poste::plateforme {

// The program's arguments after its own name, in UTF-8 whatever the system's code page.
std::vector<std::string> arguments_programme(int argc, char** argv);

// Standard input, output and error carry bytes as they are: no line-end translation.
void flux_standard_binaires();

}  // namespace poste::plateforme

// The till's next version in the Windows update test: it answers --version as the till does.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("quillmark-poste %s\n", VERSION_SUIVANTE);
    return 0;
  }
  return 1;
}

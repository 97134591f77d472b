// quorrin-flip: the tool's job on the command line, for scripts and batch files.
#include "cli/cli_os.h"
#include "cli/run.h"

int main(int argc, char** argv) { return quorrin::cli::Main(quorrin::cli::os::Arguments(argc, argv)); }
